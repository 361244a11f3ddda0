// The transfer request settings that the session profile keeps for each direction, so that a
// transfer dialog shows the last values: read into a request and stored back from one.
#pragma once

#include "config/session_profile.h"
#include "transfer/request.h"

namespace pelko::app {

transfer::TransferRequest transfer_request_from(const config::SessionProfile& profile,
                                                transfer::Direction direction);
// The fields the dialogs show (host file, member, PC file and directory, data type, append,
// host system); the program and the additional parameters are options of their own.
void store_transfer_request(config::SessionProfile& profile,
                            const transfer::TransferRequest& request);

}  // namespace pelko::app
