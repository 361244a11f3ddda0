// The selection shapes around a position, and SelectJCL's choices on lines of JCL.
#include "select/shapes.h"

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "select/screen_edits.h"
#include "select/test_screen.h"

namespace pelko::select {
namespace {

using testing::draw;

struct ShapesTest : ::testing::Test {
  platform::NullUi ui;
  screen::Screen screen{ui};

  // The text a box covers, rows joined by '/'.
  std::string text_of(Box b) {
    std::string out = box_text(screen.ps, b, false);
    for (auto p = out.find("\r\n"); p != std::string::npos; p = out.find("\r\n")) {
      out.replace(p, 2, "/");
    }
    return out;
  }
};

TEST_F(ShapesTest, WordLineFieldAndText) {
  draw(screen, {"#LABEL|  abc def  #",  //
                "|xy~~~~~~~~~zz~~~~~",
                "#~~~~~~~~~~~~~~~~~~"});
  EXPECT_EQ(text_of(select_word(screen.ps, 10)), "abc");
  EXPECT_EQ(select_word(screen.ps, 8), (Box{8, 0, 8, 0})) << "a blank selects its own cell";
  EXPECT_EQ(text_of(select_line(screen.ps.geometry, 22)), " xy         zz     ");
  EXPECT_EQ(select_field(screen.ps, 10), (Box{7, 0, 17, 0}));
  EXPECT_EQ(text_of(select_text(screen.ps, 10)), "abc def");
  // A field that began on an earlier row is taken from the start of the cursor's row.
  EXPECT_EQ(select_field(screen.ps, 25), (Box{1, 1, 18, 1}));
  screen.ps.planes.field_attribute = {};
  screen.ps.recount_fields();
  EXPECT_EQ(select_field(screen.ps, 10), (Box{0, 0, 18, 0})) << "unformatted: the line";
}

TEST_F(ShapesTest, SelectJclChoosesOperandsAsJclReads) {
  struct Case {
    std::string_view line;
    std::string_view at;  // the cursor goes to the first occurrence of this text
    int offset;           // ... plus this
    std::string_view selected;
    JclChoice::Kind kind;
  };
  const Case cases[] = {
      {"//DD1 DD DISP=(NEW,CATLG,DELETE),SPACE=(TRK,1)", "NEW", 0, "NEW,CATLG,DELETE",
       JclChoice::Kind::Part},
      {"//DD1 DD DISP=(NEW,CATLG,DELETE),SPACE=(TRK,1)", "CATLG", 3, "CATLG",
       JclChoice::Kind::Part},
      {"//DD1 DD DISP=(NEW,CATLG,DELETE),SPACE=(TRK,1)", "(NEW", 0, "(NEW,CATLG,DELETE)",
       JclChoice::Kind::Part},
      {"//S1 EXEC PGM=X,DSN=SYS1.PROCLIB(IEFBR14),DISP=SHR", "SYS1", 0, "SYS1.PROCLIB(IEFBR14)",
       JclChoice::Kind::Part},
      {"//S1 EXEC PGM=X,DSN=SYS1.PROCLIB(IEFBR14),DISP=SHR", "(IEF", 0, "(IEFBR14)",
       JclChoice::Kind::Part},
      {"//S1 EXEC PGM=X,DSN=SYS1.PROCLIB.X,DISP=SHR", ".PROC", 0, "SYS1.PROCLIB.X",
       JclChoice::Kind::Part},
      {"//S1 EXEC PGM=X,DSN=SYS1.PROCLIB.X,DISP=SHR", ".X", 0, "SYS1.PROCLIB.X",
       JclChoice::Kind::Part},
      {"//S1 EXEC PGM=X,DSN=SYS1.PROCLIB.X,DISP=SHR", ".X", 1, "X", JclChoice::Kind::Part},
      {"//S1 EXEC PARM='A B,C',X=1", "'A", 0, "'A B,C'", JclChoice::Kind::Part},
      {"//S1 EXEC PARM='A B,C',X=1", "A B", 0, "A B,C", JclChoice::Kind::Part},
      {"//S1 EXEC PGM=X,DSN=SYS1.PROCLIB.X,DISP=SHR", "=SYS1", 0, "DSN=SYS1",
       JclChoice::Kind::Part},
      {"//S1 EXEC PGM=X,A=B+-C", "+-", 1, "+-", JclChoice::Kind::Part},
      {"//S1 EXEC PGM=IEFBR14", "//", 1, "//S1 EXEC PGM=IEFBR14", JclChoice::Kind::Field},
  };
  for (const Case& c : cases) {
    std::string row(c.line);
    row.resize(60, ' ');
    draw(screen, {row});
    const int cursor = static_cast<int>(row.find(c.at)) + c.offset;
    const JclChoice choice = select_jcl(screen.ps, cursor, '$');
    EXPECT_EQ(text_of(choice.box), c.selected) << c.line << " at " << cursor;
    EXPECT_EQ(choice.kind, c.kind) << c.line << " at " << cursor;
  }
}

TEST_F(ShapesTest, SelectJclOnABlankOrAnAttributeTakesTheField) {
  draw(screen, {"#NAME|  ABC DEF   #~~~~~~~~"});
  EXPECT_EQ(select_jcl(screen.ps, 6, '$').kind, JclChoice::Kind::Field);
  EXPECT_EQ(select_jcl(screen.ps, 5, '$').box, select_field(screen.ps, 5));
  // A word stays within its field's part of the row.
  EXPECT_EQ(text_of(select_jcl(screen.ps, 8, '$').box), "ABC");
}

TEST_F(ShapesTest, OperandScanNeverEndsBeforeItsRange) {
  // An opening bracket at the start of the range and a null straight after it: "two positions
  // before the null" is outside the range.
  draw(screen, {"#ABC|(~~~~~~~~~~"});
  const int range_start = 5;
  EXPECT_EQ(operand_scan(screen.ps, range_start, 15, range_start, ")", false), range_start);
  const JclChoice choice = select_jcl(screen.ps, range_start, '$');
  EXPECT_EQ(choice.box, (Box{5, 0, 5, 0})) << "the bracket alone";
  // A closing bracket too many ends the scan at its start.
  draw(screen, {"A(B)C)D   "});
  EXPECT_EQ(operand_scan(screen.ps, 0, 9, 0, " ,)", false), 0);
}

TEST_F(ShapesTest, ChoiceRunningOffItsRowEndsAtTheRowsLastColumn) {
  EXPECT_EQ(span_box(screen::Geometry{3, 10}, 4, 12), (Box{4, 0, 9, 0}));
  EXPECT_EQ(span_box(screen::Geometry{3, 10}, 4, 30), (Box{4, 0, 9, 0}));
  EXPECT_EQ(span_box(screen::Geometry{3, 10}, 4, 7), (Box{4, 0, 7, 0}));
}

}  // namespace
}  // namespace pelko::select
