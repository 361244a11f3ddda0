// The Windows side of platform/private_file.h: CreateFileW with FILE_FLAG_OPEN_REPARSE_POINT, so
// that a link (any reparse point) under the name is opened as itself and never followed, and
// with a protected access list that grants the user alone; then the handle's own information and
// owner decide whether it may be written.
#include <windows.h>

#include "platform/private_file.h"
// After windows.h, which it needs.
#include <aclapi.h>

#include <vector>

#include "win32/win32_handle.h"
#include "win32/win32_text.h"

namespace pelko::platform {
namespace {

PrivateWrite fail(FileWriteError& error, DWORD code) {
  error.code = static_cast<int>(code);
  error.text = win32::system_error_text(code);
  return PrivateWrite::Failed;
}

PrivateWrite refuse(FileWriteError& error, DWORD code, const char* text) {
  error.code = static_cast<int>(code);
  error.text = text;
  return PrivateWrite::Refused;
}

using win32::Handle;

// The process token's user, and the owner it gives new objects (an administrators' group for
// an elevated administrator): a file of either is the user's own.
struct Identity {
  std::vector<BYTE> user;
  std::vector<BYTE> owner;
  PSID user_sid() { return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid; }
  PSID owner_sid() { return reinterpret_cast<TOKEN_OWNER*>(owner.data())->Owner; }
};

bool token_information(HANDLE token, TOKEN_INFORMATION_CLASS what, std::vector<BYTE>& out) {
  DWORD size = 0;
  GetTokenInformation(token, what, nullptr, 0, &size);
  if (size == 0) return false;
  out.resize(size);
  return GetTokenInformation(token, what, out.data(), size, &size) != 0;
}

DWORD identity(Identity& id) {
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) return GetLastError();
  const bool ok = token_information(token, TokenUser, id.user) &&
                  token_information(token, TokenOwner, id.owner);
  const DWORD code = ok ? 0 : GetLastError();
  CloseHandle(token);
  return ok ? 0 : (code != 0 ? code : ERROR_INVALID_DATA);
}

// One entry: everything for the user, nothing inherited from the folder.
DWORD private_acl(PSID user, std::vector<BYTE>& buffer) {
  const DWORD size = static_cast<DWORD>(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD)) +
                     GetLengthSid(user);
  buffer.assign(size, 0);
  auto* acl = reinterpret_cast<PACL>(buffer.data());
  if (InitializeAcl(acl, size, ACL_REVISION) == 0 ||
      AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, user) == 0) {
    return GetLastError();
  }
  return 0;
}

bool owned_by(HANDLE file, Identity& id, DWORD& code) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  code = GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                         nullptr, &descriptor);
  if (code != ERROR_SUCCESS) return false;
  const bool ours = owner != nullptr &&
                    (EqualSid(owner, id.user_sid()) != 0 || EqualSid(owner, id.owner_sid()) != 0);
  LocalFree(descriptor);
  return ours;
}

}  // namespace

PrivateWrite write_private_file(const std::filesystem::path& path, PrivateStart start,
                                std::span<const std::uint8_t> bytes, FileWriteError& error) {
  error = {};
  // The process's identity does not change: looked up once, not for every trace record.
  struct Prepared {
    Identity id;
    std::vector<BYTE> acl;
    DWORD code = 0;
  };
  static Prepared prepared = [] {
    Prepared p;
    p.code = identity(p.id);
    if (p.code == 0) p.code = private_acl(p.id.user_sid(), p.acl);
    return p;
  }();
  if (prepared.code != 0) return fail(error, prepared.code);
  Identity& id = prepared.id;
  auto* acl = reinterpret_cast<PACL>(prepared.acl.data());
  SECURITY_DESCRIPTOR descriptor;
  if (InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) == 0 ||
      SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) == 0 ||
      SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED) == 0) {
    return fail(error, GetLastError());
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};

  const DWORD data_access = start == PrivateStart::Append ? FILE_APPEND_DATA : GENERIC_WRITE;
  Handle file(CreateFileW(
      path.c_str(), data_access | FILE_READ_ATTRIBUTES | READ_CONTROL | WRITE_DAC | SYNCHRONIZE,
      FILE_SHARE_READ, &attributes, OPEN_ALWAYS,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const DWORD opened = GetLastError();
  if (!file.valid()) {
    // A folder (or a link to one) cannot be opened as a file at all.
    const DWORD found = GetFileAttributesW(path.c_str());
    if (found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return refuse(error, opened, "it is a symbolic link");
    }
    if (found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return refuse(error, opened, "it is not a plain file");
    }
    return fail(error, opened);
  }
  const bool existed = opened == ERROR_ALREADY_EXISTS;

  // The two small queries rather than GetFileInformationByHandle, which also asks the volume.
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic) == 0 ||
      GetFileInformationByHandleEx(file.get(), FileStandardInfo, &standard, sizeof standard) == 0) {
    return fail(error, GetLastError());
  }
  if ((basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return refuse(error, ERROR_REPARSE_TAG_INVALID, "it is a symbolic link");
  }
  if (standard.Directory || GetFileType(file.get()) != FILE_TYPE_DISK) {
    return refuse(error, ERROR_DIRECTORY, "it is not a plain file");
  }
  if (standard.NumberOfLinks > 1) {
    return refuse(error, ERROR_TOO_MANY_LINKS, "it has another name (a hard link)");
  }
  if (existed) {
    DWORD code = 0;
    if (!owned_by(file.get(), id, code)) {
      if (code != ERROR_SUCCESS) return fail(error, code);
      return refuse(error, ERROR_ACCESS_DENIED, "it belongs to another user");
    }
    // A file of ours that others may read becomes ours alone before the trace starts in it.
    if (start == PrivateStart::Empty) {
      const DWORD set =
          SetSecurityInfo(file.get(), SE_FILE_OBJECT,
                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, acl, nullptr);
      if (set != ERROR_SUCCESS) return fail(error, set);
    }
  }
  if (start == PrivateStart::Empty && SetEndOfFile(file.get()) == 0) {
    return fail(error, GetLastError());
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    constexpr std::size_t kMaxChunk = 1U << 30;
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, kMaxChunk));
    if (WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr) == 0) {
      return fail(error, GetLastError());
    }
    if (written == 0) return fail(error, ERROR_DISK_FULL);
    done += written;
  }
  if (!file.close()) return fail(error, GetLastError());
  return PrivateWrite::Written;
}

}  // namespace pelko::platform
