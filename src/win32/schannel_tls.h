// TLS for pelko32.exe with Schannel through SSPI, on memory buffers: the connection reads and
// writes the Winsock socket, the engine only transforms bytes. The handshake asks Schannel not to
// judge the certificate itself; the engine then builds its chain with the system's certificate
// store, a CA file of the user's (TlsCaFile) counting as trusted roots too, and checks the host
// name with the system's SSL policy.
#pragma once

#include <memory>

#include "platform/tls.h"

namespace pelko::win32 {

class SchannelProvider final : public platform::TlsProvider {
 public:
  std::unique_ptr<platform::TlsEngine> client(const platform::TlsClientSettings& settings) override;
};

}  // namespace pelko::win32
