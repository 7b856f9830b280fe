#pragma once

#include <string>
#include <string_view>

// The page's Content-Security-Policy. index.html carries the base policy in a meta element; the
// hosts answer the document with a policy that also lets images come from the backend's own
// origin (a development or demo backend on http://127.0.0.1:N serves its uploads over http).
namespace vx::web {

// "scheme://host[:port]" of an http(s) address, lower-cased, fit to stand as a policy source;
// empty when the address is anything else (another scheme, user info, an empty or odd host, a
// port that is not 1-65535, any space, quote, ';' or ',' in the authority).
std::string policyOrigin(std::string_view url);

class ContentPolicy {
public:
  // With the backend's address (empty or not a plain http(s) address: the base policy).
  explicit ContentPolicy(std::string_view backendUrl = {});

  // For the document's meta element (a meta policy cannot carry frame-ancestors).
  const std::string& meta() const { return meta_; }
  // For the response header: the meta policy, and no page of any origin may frame this one.
  const std::string& header() const { return header_; }
  // The document `indexHtml` with its meta policy replaced by meta(). Throws std::logic_error
  // when the document does not carry the base policy (a broken build).
  std::string document(std::string_view indexHtml) const;

  // The policy index.html carries.
  static std::string_view base();

private:
  std::string meta_;
  std::string header_;
};

} // namespace vx::web
