#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value behind a rich-text description (products, collections) and the rules for what
// reaches it: everything the editor shows or sends back goes through the sanitiser
// (description_sanitizer.h).
namespace vx::components {

struct RichText {
  std::string stored; // the record's description, exactly as loaded
  std::string loaded; // `stored` sanitised: what the editor first shows
  std::string markup; // what the editor holds now, always sanitised

  // The value of a record's description.
  static RichText fromRecord(std::string_view stored);
  // What is saved: the record's own text while the person has not changed what the editor
  // showed (opening and saving a record rewrites nothing), else the edited markup.
  const std::string& toSave() const { return markup == loaded ? stored : markup; }
  // A description past the sanitiser's limits is shown as a notice, not edited: an edit would
  // replace a text the editor never held.
  bool editable() const;
};

// Markup the page's editor sent, made safe to keep: sanitised, and "" when it holds no text and
// no image (an emptied editor leaves "<p><br></p>" behind). nullopt when it is past the
// sanitiser's limits: then nothing of it can be kept.
std::optional<std::string> richTextFromPage(std::string_view html);

// Whether sanitised markup shows anything: text other than white space, or an image.
bool showsContent(std::string_view sanitised);

// A link address as typed, made one a description keeps: http(s), mailto and tel addresses as
// they are; "shop.example.com/x" → "https://shop.example.com/x", "a@b.co" → "mailto:a@b.co",
// "+254 712 345 678" → "tel:+254712345678". nullopt for anything else ("javascript:…", spaces
// inside an address, a word without a dot).
std::optional<std::string> linkAddress(std::string_view typed);

} // namespace vx::components
