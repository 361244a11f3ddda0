// The two ways between the keyboard and the data stream, neither of which knows the other's
// library: the record dispatcher reaches the key dispatcher through KeyboardLink (keys that a
// host write starts, the type-ahead queue it drains), and the key dispatcher reaches the inbound
// replies through ReplyLink (the answers of Action keys). A session owns one of each beside the
// objects they join; each only forwards, so the rules stay with the libraries.
#pragma once

#include <cstdint>
#include <optional>

#include "datastream/collaborators.h"
#include "datastream/inbound_replies.h"
#include "keyboard/dispatcher_hooks.h"
#include "keyboard/key_dispatcher.h"
#include "keyword/key_word.h"

namespace pelko::app {

// The record dispatcher's keyboard side, through the session's key dispatcher. Keys started by a
// host write are forced: the write has just restored the keyboard, or they are immediate.
class KeyboardLink final : public datastream::KeyboardHooks {
 public:
  explicit KeyboardLink(keyboard::KeyDispatcher& keys) : keys_(keys) {}
  void dispatch_key(keyboard::KeyWord key) override { keys_.dispatch(key, true); }
  bool screen_capture_on() override { return keys_.screen_capture(); }
  bool find_on_every_screen() override { return keys_.find_on_every_screen(); }
  std::optional<keyboard::KeyWord> take_type_ahead() override { return keys_.take_type_ahead(); }

 private:
  keyboard::KeyDispatcher& keys_;
};

// The key dispatcher's answers to the host, through the session's inbound replies.
class ReplyLink final : public keyboard::AidReplies {
 public:
  explicit ReplyLink(datastream::InboundReplies& replies) : replies_(replies) {}
  void read_modified(std::uint8_t aid) override { replies_.read_modified(aid); }
  void aid_only(std::uint8_t aid) override { replies_.aid_only(aid); }

 private:
  datastream::InboundReplies& replies_;
};

}  // namespace pelko::app
