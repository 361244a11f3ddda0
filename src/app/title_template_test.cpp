#include "app/title_template.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/ui.h"

namespace pelko::app {
namespace {

// Unlike SessionVariables, this finds a name only in the exact case it was stored in, so templates
// used with it must match the map's spelling.
class MapVariables : public TemplateVariables {
 public:
  std::map<std::string, VariableValue> values;
  std::optional<VariableValue> lookup(std::string_view name) override {
    const auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
};

// tm_year counts from 1900 and tm_mon from 0, so this is 18 December 2026, 09:05:07. The weekday
// (5, a Friday) and the day of the year (351, counted from 0) are set by hand to agree, because
// strftime does not derive them.
std::tm fixed_time() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 18;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  t.tm_wday = 5;
  t.tm_yday = 351;
  return t;
}

TEST(TitleTemplate, VariablesAmpersandsAndTimeCodes) {
  MapVariables vars;
  vars.values["NAME"] = {false, 0, "Prod"};
  vars.values["N"] = {true, -42, ""};
  vars.values["PCT"] = {false, 0, "%H"};
  const struct {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"Pelko &NAME", "Pelko Prod"},
      {"&NAME.uction", "Production"},   // the "." after the name is eaten
      {"&NAME..", "Prod."},
      {"&N items", "-42 items"},
      {"a && b", "a & b"},
      {"&&NAME", "&NAME"},
      {"[&MISSING]", "[]"},
      {"[&MISSING.]", "[]"},
      {"& alone &", "& alone &"},
      {"%H:%M", "09:05"},
      {"%d.%m.%Y", "18.12.2026"},
      {"100%", "100%"},
      {"%Q %", "%Q %"},              // codes the formatter may reject stay as written
      {"&PCT", "09"},               // variables are substituted before the time step
      {"", ""},
  };
  // The trace names the template in a failure, since all rows share one expectation.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(expand_template(c.text, vars, fixed_time()), c.expanded);
  }
}

TEST(TitleTemplate, ResultIsCutAt240Characters) {
  MapVariables vars;
  // 60 over the limit, so the cut must happen after substitution: the template itself has only
  // five characters.
  vars.values["LONG"] = {false, 0, std::string(300, 'x')};
  EXPECT_EQ(expand_template("&LONG", vars, fixed_time()), std::string(240, 'x'));
  // A long format grows past any first guess of the buffer.
  EXPECT_EQ(expand_template(std::string(120, 'y') + "%Y%Y%Y", vars, fixed_time()).size(), 132u);
}

}  // namespace
}  // namespace pelko::app
