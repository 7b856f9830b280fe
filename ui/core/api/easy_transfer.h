#pragma once

#include "ui/core/api/http_request.h"

#include <curl/curl.h>
#include <functional>
#include <string>
#include <string_view>

namespace vx::api {

// One libcurl easy handle set up from a request: URL, method, headers, body, and the callbacks
// that collect the answer. The loop drives it; its owner (a request awaiter or an event stream)
// adds it to the loop and must remove it before destroying it. Not movable: libcurl holds
// pointers into it.
class EasyTransfer {
public:
  // Throws TransportError (Connection) when libcurl cannot set the request up.
  explicit EasyTransfer(const HttpRequest& request);
  ~EasyTransfer();
  EasyTransfer(const EasyTransfer&) = delete;
  EasyTransfer& operator=(const EasyTransfer&) = delete;

  CURL* handle() const { return easy_; }

  // Body bytes as they arrive; returning false aborts the transfer (CURLE_WRITE_ERROR).
  // Runs inside libcurl: it must not add or remove transfers.
  std::function<bool(std::string_view)> onData;
  // The final response's headers are complete (status known). Runs inside libcurl, too.
  std::function<void(long status)> onHeaders;

  long status() const;
  HttpHeaders takeHeaders() { return std::move(headers_); }
  // A sentence for a failed transfer, from libcurl's error buffer when it has one.
  std::string describe(CURLcode code) const;

private:
  static size_t writeCallback(char* data, size_t size, size_t count, void* self);
  static size_t headerCallback(char* data, size_t size, size_t count, void* self);

  CURL* easy_ = nullptr;
  curl_slist* headerList_ = nullptr;
  curl_mime* mime_ = nullptr;
  std::string url_;
  std::string body_;
  HttpHeaders headers_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
};

} // namespace vx::api
