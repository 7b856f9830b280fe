#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vx::api {

// One part of a multipart/form-data body: a plain field, or a file with its name and type.
struct FormPart {
  FormPart(std::string name, std::string value) : name(std::move(name)), data(std::move(value)) {}
  static FormPart file(std::string name, std::string filename, std::string contentType,
                       std::string bytes);

  std::string name;
  std::string data;
  std::optional<std::string> filename; // set for files
  std::string contentType;             // files only; empty lets the transport choose
};
using MultipartForm = std::vector<FormPart>;

// A file picked by the person, on its way to an upload.
struct UploadFile {
  UploadFile(std::string filename, std::string contentType, std::string bytes)
      : filename(std::move(filename)), contentType(std::move(contentType)),
        bytes(std::move(bytes)) {}
  std::string filename;
  std::string contentType;
  std::string bytes;
};

// What a request carries: nothing, JSON, text, raw bytes or multipart parts. A JSON value converts
// implicitly (null means no body), so `api().post(path, record)` reads naturally.
class HttpBody {
public:
  enum class Kind { None, Json, Text, Binary, Multipart };

  HttpBody() {}
  HttpBody(const nlohmann::json& value); // NOLINT: implicit on purpose

  static HttpBody text(std::string text, std::string contentType = "text/plain; charset=utf-8");
  static HttpBody binary(std::string bytes, std::string contentType = "application/octet-stream");
  static HttpBody multipart(MultipartForm parts);

  Kind kind() const { return kind_; }
  bool empty() const { return kind_ == Kind::None; }
  // Serialised bytes (Json, Text, Binary).
  const std::string& bytes() const { return bytes_; }
  // The body's own Content-Type; empty for None and Multipart (the transport adds the boundary).
  const std::string& contentType() const { return contentType_; }
  const MultipartForm& parts() const { return parts_; }

private:
  Kind kind_ = Kind::None;
  std::string bytes_;
  std::string contentType_;
  MultipartForm parts_;
};

} // namespace vx::api
