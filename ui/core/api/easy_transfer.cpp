/*
 * Translates an HttpRequest into options on a libcurl easy handle and passes what comes back to
 * its owner. The constructor does the whole setup, and either finishes or frees what it made and
 * throws. During the transfer libcurl calls headerCallback and writeCallback with `this` as
 * context: headers collect in `headers_` until taken, while body bytes go straight to `onData`.
 * The request body and the error buffer are members because libcurl keeps pointers to them.
 */
#include "ui/core/api/easy_transfer.h"

#include "ui/core/api/transport_error.h"
#include "ui/runtime/record_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fmt/format.h>

namespace vx::api {
namespace {

// Returns a view into `text`, without copying. Line ends are cut at the back, so the bare "\r\n"
// that closes a header block becomes empty, which headerCallback tests for.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

void check(CURLcode code) {
  if (code != CURLE_OK)
    throw TransportError(
        TransportError::Kind::Connection,
        fmt::format("Could not prepare the request: {}", curl_easy_strerror(code)));
}

} // namespace

EasyTransfer::EasyTransfer(const HttpRequest& request) : url_(request.fullUrl()) {
  easy_ = curl_easy_init();
  if (!easy_) throw TransportError(TransportError::Kind::Connection, "Could not start a request");
  try {
    check(curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str()));
    check(curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https"));
    check(curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L));
    // Loopback never goes through a proxy (the sandbox backend, test servers).
    check(curl_easy_setopt(easy_, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1"));
    check(curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, ""));
    check(curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_));
    check(curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &EasyTransfer::writeCallback));
    check(curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this));
    check(curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &EasyTransfer::headerCallback));
    check(curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this));
    check(curl_easy_setopt(easy_, CURLOPT_TCP_KEEPALIVE, 1L));

    HttpHeaders headers = request.headers;
    const HttpBody& body = request.body;
    auto setHeader = [&](std::string_view name, const std::string& value) {
      // Names compare without regard to case, so a caller's "content-type" is replaced rather than
      // sent beside the body's own.
      std::erase_if(headers, [&](const auto& h) { return lowered(h.first) == lowered(name); });
      headers.emplace_back(std::string(name), value);
    };
    if (body.kind() == HttpBody::Kind::Multipart) {
      // libcurl writes the multipart Content-Type itself, with the boundary.
      std::erase_if(headers, [](const auto& h) { return lowered(h.first) == "content-type"; });
      mime_ = curl_mime_init(easy_);
      for (const FormPart& part : body.parts()) {
        curl_mimepart* p = curl_mime_addpart(mime_);
        check(curl_mime_name(p, part.name.c_str()));
        check(curl_mime_data(p, part.data.data(), part.data.size()));
        if (part.filename) check(curl_mime_filename(p, part.filename->c_str()));
        if (!part.contentType.empty()) check(curl_mime_type(p, part.contentType.c_str()));
      }
      check(curl_easy_setopt(easy_, CURLOPT_MIMEPOST, mime_));
    } else if (!body.contentType().empty()) {
      setHeader("Content-Type", body.contentType());
    }
    // No "Expect: 100-continue" round trip before large bodies.
    setHeader("Expect", "");

    // POST, PUT and PATCH always send a body (perhaps empty, Content-Length 0); GET and DELETE
    // only when given one.
    const bool hasBody = body.kind() != HttpBody::Kind::None;
    const bool sendsBody = hasBody || request.method == HttpMethod::Post ||
                           request.method == HttpMethod::Put || request.method == HttpMethod::Patch;
    if (body.kind() != HttpBody::Kind::Multipart && sendsBody) {
      // libcurl does not copy CURLOPT_POSTFIELDS, so the bytes are kept in a member that lives as
      // long as the handle. The size is given explicitly, so zero bytes inside the body do not end
      // it.
      body_ = body.bytes();
      check(curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(body_.size())));
      check(curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.data()));
    }
    // Setting POSTFIELDS or MIMEPOST has already switched the handle to POST, so POST needs
    // nothing more here. Other methods replace just the verb: a PUT with no body goes out as a
    // POST of 0 bytes renamed PUT, and a GET that has a body keeps it.
    if (request.method == HttpMethod::Get && !sendsBody) {
      check(curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L));
    } else if (request.method != HttpMethod::Post) {
      check(curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST,
                             std::string(methodName(request.method)).c_str()));
    }

    for (const auto& [name, value] : headers) {
      // "Name;" sends a header with an empty value; "Name:" removes one of libcurl's own.
      std::string line = value.empty() ? (lowered(name) == "expect" ? name + ":" : name + ";")
                                       : name + ": " + value;
      // On failure the old list is still intact in `headerList_`, so the catch block can free it.
      curl_slist* next = curl_slist_append(headerList_, line.c_str());
      if (!next) throw TransportError(TransportError::Kind::Connection, "Out of memory");
      headerList_ = next;
    }
    check(curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_));
  } catch (...) {
    // The destructor does not run when a constructor throws, so what was built so far is released
    // here.
    if (mime_) curl_mime_free(mime_);
    if (headerList_) curl_slist_free_all(headerList_);
    curl_easy_cleanup(easy_);
    throw;
  }
}

EasyTransfer::~EasyTransfer() {
  curl_easy_cleanup(easy_);
  if (mime_) curl_mime_free(mime_);
  if (headerList_) curl_slist_free_all(headerList_);
}

long EasyTransfer::status() const {
  long code = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

std::string EasyTransfer::describe(CURLcode code) const {
  // The buffer can be empty after a failure; the generic text for `code` then stands in.
  const std::size_t n = strnlen(errorBuffer_, sizeof errorBuffer_);
  std::string detail = n > 0 ? std::string(errorBuffer_, n) : curl_easy_strerror(code);
  return fmt::format("Could not reach the server ({})", trim(detail));
}

size_t EasyTransfer::writeCallback(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<EasyTransfer*>(self);
  const size_t n = size * count;
  // A return value other than n makes libcurl fail the transfer with CURLE_WRITE_ERROR. With no
  // `onData` set, the bytes are dropped and counted as taken.
  if (transfer->onData && !transfer->onData(std::string_view(data, n))) return 0;
  return n;
}

size_t EasyTransfer::headerCallback(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<EasyTransfer*>(self);
  const size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    // A new response begins (after an interim 1xx): forget the previous one's headers.
    transfer->headers_.clear();
  } else if (trim(line).empty()) {
    // The blank line ends a header block. After an interim 100 the status is below 200, so
    // `onHeaders` waits for the block that follows.
    const long status = transfer->status();
    if (status >= 200 && transfer->onHeaders) transfer->onHeaders(status);
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    // Splits at the first colon, so a value may contain more: "X-Time: 12:30\r\n" becomes
    // {"x-time", "12:30"}. A repeated name gets its own entry.
    transfer->headers_.emplace_back(lowered(trim(line.substr(0, colon))),
                                    std::string(trim(line.substr(colon + 1))));
  }
  return n;
}

} // namespace vx::api
