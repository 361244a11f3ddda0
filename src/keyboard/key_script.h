// Key scripts: a line of text that stands for keys pressed one after another, as command-line
// and scripted front ends take them. Plain characters are typed; "{Name}" is the key function of
// that catalogue name ("{Enter}", "{PF3}", "{Tab}"); "{{" and "}}" type a brace.
//
// A name carries the flags its function gets by default when bound to a key: Attn, SysReq and
// Reset are immediate.
//
// The text is UTF-8. Each character becomes the Windows-1252 character the screen would show
// for it, so whatever a screen print shows can be typed back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "keyword/key_word.h"

namespace pelko::keyboard {

struct KeyScript {
  std::vector<KeyWord> keys;
  // Empty when the whole text was understood; otherwise what is wrong and where, and `keys` is
  // empty, so that nothing of a faulty script reaches the host.
  std::string error;
};

KeyScript parse_key_script(std::string_view text);

}  // namespace pelko::keyboard
