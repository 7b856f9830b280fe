#pragma once

#include "ui/core/api/event_stream.h"

#include <memory>
#include <string>

namespace vx::api {

// The sync engine's change stream: GET "/sync/stream" under the base URL, as server-sent events.
// The token goes in the query (`token`, percent-encoded), not in a header. Logs never show the
// query. The caller decides when to open it (signed in, not forced offline) and reconnects.
std::unique_ptr<EventStream> openChangeStream(ui::Loop& loop, const std::string& token,
                                              EventStream::Handlers handlers);

} // namespace vx::api
