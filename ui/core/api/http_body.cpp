#include "ui/core/api/http_body.h"

namespace vx::api {

FormPart FormPart::file(std::string name, std::string filename, std::string contentType,
                        std::string bytes) {
  FormPart part(std::move(name), std::move(bytes));
  part.filename = std::move(filename);
  part.contentType = std::move(contentType);
  return part;
}

HttpBody::HttpBody(const nlohmann::json& value) {
  if (value.is_null()) return;
  kind_ = Kind::Json;
  // Invalid UTF-8 in a string is replaced rather than thrown: a stray byte in a note typed by a
  // person must not make the whole save fail.
  bytes_ = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  contentType_ = "application/json";
}

HttpBody HttpBody::text(std::string text, std::string contentType) {
  HttpBody body;
  body.kind_ = Kind::Text;
  body.bytes_ = std::move(text);
  body.contentType_ = std::move(contentType);
  return body;
}

HttpBody HttpBody::binary(std::string bytes, std::string contentType) {
  HttpBody body;
  body.kind_ = Kind::Binary;
  body.bytes_ = std::move(bytes);
  body.contentType_ = std::move(contentType);
  return body;
}

HttpBody HttpBody::multipart(MultipartForm parts) {
  HttpBody body;
  body.kind_ = Kind::Multipart;
  body.parts_ = std::move(parts);
  return body;
}

} // namespace vx::api
