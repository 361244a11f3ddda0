// TLS for the native front end with OpenSSL, on memory buffers: the connection reads and writes
// the socket, the engine only transforms bytes. Certificates are checked against the system's
// trusted roots (OpenSSL's default paths, which SSL_CERT_FILE and SSL_CERT_DIR can move) and the
// CA file of the settings, and against the host name the user typed.
#pragma once

#include <memory>

#include "platform/tls.h"

namespace pelko::posix {

class OpenSslProvider final : public platform::TlsProvider {
 public:
  std::unique_ptr<platform::TlsEngine> client(const platform::TlsClientSettings& settings) override;
};

}  // namespace pelko::posix
