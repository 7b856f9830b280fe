// File uploads for the catalogue screens: POST /storage/upload takes one multipart `file` and
// answers the stored media record, whose address this sandbox serves (below /uploads, outside
// /api/v1, without a token: the page's <img> elements send none). Files live in the store like
// every other document, so the demo keeps them across runs.
#include "sandbox/core.h"
#include "sandbox/crypto.h"
#include "sandbox/http_util.h"
#include "sandbox/ids.h"
#include "sandbox/routes.h"
#include "sandbox/session.h"

#include <fmt/format.h>

namespace vx::sandbox {
namespace {

constexpr std::size_t kMaxUploadBytes = 10 * 1024 * 1024;
constexpr const char* kUploads = "uploads";

// A file name safe to put in a path: letters, digits, ".", "-" and "_" only.
std::string safeFileName(const std::string& name) {
  std::string out;
  for (char c : name) {
    bool keep = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    out += keep ? c : '-';
  }
  if (out.empty() || out.front() == '.') out = "file" + out;
  return out.substr(0, 80);
}

bool isImageType(const std::string& type) {
  return type.rfind("image/", 0) == 0 && type.find_first_of(";, ") == std::string::npos;
}

void upload(Core& core, const httplib::Request& req, httplib::Response& res, const Principal& who) {
  if (!req.is_multipart_form_data() || !req.has_file("file"))
    return sendError(res, 400, "Send the file as the multipart field \"file\"", "invalid_upload");
  httplib::MultipartFormData file = req.get_file_value("file");
  if (file.content.empty()) return sendError(res, 400, "The file is empty", "invalid_upload");
  if (file.content.size() > kMaxUploadBytes)
    return sendError(res, 413, "The file is larger than 10 MB", "too_large");
  std::string id = newRecordId(core.now());
  std::string name = safeFileName(file.filename.empty() ? "upload" : file.filename);
  std::string type = file.content_type.empty() ? "application/octet-stream" : file.content_type;
  // The address the client reached this server at: the sandbox only ever listens on loopback.
  std::string url =
      fmt::format("http://127.0.0.1:{}/uploads/{}/{}/{}", req.local_port, who.sellerId, id, name);
  json media = {{"_id", id},
                {"url", url},
                {"blob_url", url},
                {"filename", name},
                {"content_type", type},
                {"size", file.content.size()},
                {"container",
                 req.has_param("container") ? req.get_param_value("container") : "seller-assets"},
                {"uploaded_at", core.nowIso()}};
  json stored = media;
  stored["content"] = base64UrlEncode(file.content);
  core.store->put(kUploads, who.sellerId, stored, core.changeTime());
  sendJson(res, {{"media", media}}, 201);
}

void serve(Core& core, const httplib::Request& req, httplib::Response& res) {
  auto doc = core.store->get(kUploads, req.matches[1], req.matches[2]);
  if (!doc) return sendError(res, 404, "Not found");
  auto bytes = base64UrlDecode(textField(*doc, "content"));
  if (!bytes) return sendError(res, 404, "Not found");
  std::string type = textField(*doc, "content_type");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Cache-Control", "private, max-age=3600");
  if (isImageType(type) && type != "image/svg+xml") {
    res.set_content(*bytes, type.c_str());
  } else {
    // Anything but a picture is only ever downloaded, never shown.
    res.set_header("Content-Disposition", "attachment");
    res.set_content(*bytes, "application/octet-stream");
  }
}

} // namespace

void registerCatalogueRoutes(httplib::Server& server, Core& core) {
  server.Post(api("/storage/upload"),
              authed(core, [&core](const auto& req, auto& res, const Principal& who) {
                upload(core, req, res, who);
              }));
  server.Get(R"(/uploads/([0-9a-f]{24})/([0-9a-f]{24})/[A-Za-z0-9._-]+)",
             locked(core, [&core](const auto& req, auto& res) { serve(core, req, res); }));
}

} // namespace vx::sandbox
