// One pelko.ini text and the answers every settings store must give for it: the portable store
// and the Windows private-profile store are both checked against this table, so that settings
// written on one platform read the same on the other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelko::config::testing {

inline constexpr std::string_view kIniLookupText =
    "Orphan=before any section\n"
    "; a comment=with an equals sign\n"
    "[Pelko]\r\n"
    "  CopyBufferSize =  32  \r\n"
    "WheelUp=Key(\"PF7\") ; not a comment\n"
    "Quoted=\"  padded  \"\n"
    "Single='x'\n"
    "Half=\"open\n"
    "Empty=\n"
    "copybuffersize=99\n"
    "[ UserVariables ]\n"
    "Name=a=b\n"
    "[pelko]\n"
    "Later=only in the second section\n";

struct IniLookupCase {
  const char* section;
  const char* key;
  std::optional<std::string> value;  // nullopt: the caller's default
};

inline const IniLookupCase kIniLookupCases[] = {
    {"Pelko", "CopyBufferSize", "32"},
    {"PELKO", "copybuffersize", "32"},
    {"Pelko", "WheelUp", "Key(\"PF7\") ; not a comment"},
    {"Pelko", "Quoted", "  padded  "},
    {"Pelko", "Single", "x"},
    {"Pelko", "Half", "\"open"},
    {"Pelko", "Empty", ""},
    {"Pelko", "Orphan", std::nullopt},
    {"Pelko", "; a comment", std::nullopt},
    {"Pelko", "Later", std::nullopt},
    {"uservariables", "NAME", "a=b"},
    {"Missing", "Name", std::nullopt},
};

}  // namespace pelko::config::testing
