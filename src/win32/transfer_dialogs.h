// The transfer dialogs of pelko32.exe: UploadBox (Send File to Host), DownloadBox (Receive File
// from Host) and TransferLogBox. They state a request, start it through the session frame's file
// transfer and follow it as its observer; the transfer itself is the core's. Both dialogs are
// modal: their message loop keeps the socket's messages flowing, so the transfer runs while the
// dialog is open.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "app/session_frame.h"
#include "app/subsystems.h"
#include "transfer/file_transfer.h"

namespace pelko::win32 {

class TransferDialogs final : public app::TransferDialogs, private transfer::TransferObserver {
 public:
  TransferDialogs(HINSTANCE instance, app::SessionFrame& frame)
      : instance_(instance), frame_(frame) {}
  void set_owner(HWND owner) { owner_ = owner; }

  keyboard::OperHooks::Transfer run(transfer::Direction direction) override;
  keyboard::OperHooks::Transfer run_for_macro(const transfer::TransferRequest& request) override;
  void add_host_file(std::string_view name) override;
  void show_log() override;

 private:
  keyboard::OperHooks::Transfer open(transfer::TransferRequest request, bool macro);
  static INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR handle(UINT message, WPARAM wparam, LPARAM lparam);
  void fill();
  transfer::TransferRequest read_fields() const;
  void start();
  bool multiple(const transfer::TransferRequest& request);
  void store_request(const transfer::TransferRequest& request);
  void browse();
  void list();
  bool confirm_close();
  void show_status(std::string_view text);
  void show_log_over(HWND owner);

  // TransferObserver
  void status_text(std::string_view text) override;
  void transfer_finished() override;
  void close_dialog() override;

  static INT_PTR CALLBACK log_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

  HINSTANCE instance_;
  app::SessionFrame& frame_;
  HWND owner_ = nullptr;
  HWND dialog_ = nullptr;
  HWND log_dialog_ = nullptr;
  transfer::TransferRequest request_;
  bool macro_ = false;
  bool started_ = false;
  std::vector<std::string> host_files_;
};

}  // namespace pelko::win32
