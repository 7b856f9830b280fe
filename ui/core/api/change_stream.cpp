/*
 * Builds the sync stream's request from the base URL as it is now, so a later address change needs
 * a new stream.
 */
#include "ui/core/api/change_stream.h"

#include "ui/core/api/requester.h"

namespace vx::api {

std::unique_ptr<EventStream> openChangeStream(ui::Loop& loop, const std::string& token,
                                              EventStream::Handlers handlers) {
  HttpRequest request;
  request.url = getBaseURL() + "/sync/stream";
  request.query = {{"token", token}};
  return std::make_unique<EventStream>(loop, request, std::move(handlers));
}

} // namespace vx::api
