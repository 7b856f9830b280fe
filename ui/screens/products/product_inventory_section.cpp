// The inventory section: stock per location ("Unavailable", "Committed", "Available" and the
// computed "On hand"), with their sums; a product without location rows edits its one stock
// figure in the "Default" row.
#include "ui/screens/products/product_form_screen.h"
#include "ui/screens/products/product_text.h"
#include "ui/screens/products/product_widgets.h"

#include <algorithm>

namespace vx::products {

using namespace html;
using nlohmann::json;

namespace {

// Joins the parts that are present, so a missing one leaves no stray comma: without "address", a
// city "Kakuma" and a country "Kenya" give "Kakuma, Kenya". With no part present the result is
// empty, which the caller uses to drop the hint line.
std::string addressLine(const json& location) {
  std::string line;
  for (const char* key : {"address", "city", "country"}) {
    std::string part = textOf(location, key);
    if (!part.empty()) line += (line.empty() ? "" : ", ") + part;
  }
  return line;
}

// One number cell of the stock table. A cell that is not editable gets no input handler, so its
// caller may pass nullptr for change; an editable cell needs a callable one, because it is called
// on each input event.
Node countCell(const std::string& fieldId, const std::string& name, const std::string& v,
               bool editable, std::function<void(const std::string&)> change) {
  Node control = input(cls("input pf-count"), id(fieldId), type("text"), inputMode("numeric"),
                       ariaLabel(name), value(v), readOnly(!editable), disabled(!editable));
  if (editable)
    control.append(onInput([change = std::move(change)](const Event& e) { change(e.value); }));
  return div(cls("pf-inv-cell"), role("cell"), std::move(control));
}

} // namespace

// Builds the card from the current form state in one of three shapes: the switch alone when stock
// is not tracked, one stock field for a new product, or the table for an existing one. The
// handlers write straight into form_ or the flags and capture this, so the screen must outlive the
// nodes.
Node ProductFormScreen::inventoryCard() {
  Node body = div(cls("column gap-md"), switchRow("Inventory tracked", inventoryTracked_,
                                                  [this](bool on) { inventoryTracked_ = on; }));
  // Switching tracking off just hides the fields: the figures stay in form_ and show again when it
  // is switched back on.
  if (!inventoryTracked_) return card("Inventory", std::move(body));

  if (isNew_) {
    // A new product has one stock figure; stock per location is set once it exists.
    body.append(div(cls("pf-grid-2"), textField(
                                          "pf-stock", "Stock", form_.stock,
                                          [this](const std::string& v) { form_.stock = v; },
                                          [] {
                                            // Built in a lambda called on the spot, so one option
                                            // is set and the others keep their defaults.
                                            FieldOptions o;
                                            o.inputMode = "numeric";
                                            return o;
                                          }())));
    if (!form_.variants.empty())
      body.append(p(cls("hint"), "With variants, the stock is the sum of the variants' stock."));
    return card("Inventory", std::move(body));
  }

  Node table =
      div(cls("pf-inv-table"), role("table"), ariaLabel("Stock by location"),
          div(cls("pf-inv-row pf-inv-head"), role("row"), div(role("columnheader"), "Location"),
              div(role("columnheader"), "Unavailable"), div(role("columnheader"), "Committed"),
              div(role("columnheader"), "Available"), div(role("columnheader"), "On hand")));
  if (form_.locations.empty()) {
    // Unavailable and committed are fixed at 0 in this row, so on hand is the stock figure itself.
    // It is shown as the number read from the text: "3.9" stays in the input while on hand shows
    // 3.
    long long stock = readCount(form_.stock);
    table.append(
        div(cls("pf-inv-row"), role("row"), ariaLabel("Default"),
            div(cls("pf-inv-name"), role("rowheader"), "Default"),
            countCell("inv-default-unavailable", "Default unavailable", "0", false, nullptr),
            countCell("inv-default-committed", "Default committed", "0", false, nullptr),
            countCell("inv-default-available", "Default available", form_.stock, true,
                      [this](const std::string& v) { form_.stock = v; }),
            div(cls("pf-inv-cell num"), role("cell"), std::to_string(stock))));
  } else {
    long long unavailable = 0, committed = 0, available = 0;
    for (std::size_t i = 0; i < form_.locations.size(); ++i) {
      const LocationRow& row = form_.locations[i];
      std::string prefix = "inv-" + std::to_string(i);
      // Makes the input handler for one column of row i; the pointer to member picks the column,
      // so the three cells share this code. The handler keeps the index and not a reference to the
      // row, because adding a location can move the vector's elements. The range check covers an
      // event that arrives after the list has become shorter.
      auto edit = [this, i](std::string LocationRow::*field) {
        return [this, i, field](const std::string& v) {
          if (i < form_.locations.size()) form_.locations[i].*field = v;
        };
      };
      // The fields hold text as typed, so the sums go through readCount, where unreadable text
      // does not stop the table from being drawn.
      unavailable += readCount(row.unavailable);
      committed += readCount(row.committed);
      available += readCount(row.available);
      table.append(div(cls("pf-inv-row"), role("row"), ariaLabel(row.name),
                       div(cls("pf-inv-name truncate"), role("rowheader"), row.name),
                       countCell(prefix + "-unavailable", row.name + " unavailable",
                                 row.unavailable, true, edit(&LocationRow::unavailable)),
                       countCell(prefix + "-committed", row.name + " committed", row.committed,
                                 true, edit(&LocationRow::committed)),
                       countCell(prefix + "-available", row.name + " available", row.available,
                                 true, edit(&LocationRow::available)),
                       div(cls("pf-inv-cell num"), role("cell"), std::to_string(row.onHand()))));
    }
    // Total on hand is the sum of the three column sums: 5 available, 1 committed and 0
    // unavailable give 6.
    table.append(div(cls("pf-inv-row pf-inv-total"), role("row"), ariaLabel("Total"),
                     div(cls("pf-inv-name semibold"), role("rowheader"), "Total"),
                     div(cls("pf-inv-cell num"), role("cell"), std::to_string(unavailable)),
                     div(cls("pf-inv-cell num"), role("cell"), std::to_string(committed)),
                     div(cls("pf-inv-cell num semibold"), role("cell"), std::to_string(available)),
                     div(cls("pf-inv-cell num semibold"), role("cell"),
                         std::to_string(unavailable + committed + available))));
  }
  body.append(std::move(table));
  if (!form_.variants.empty())
    body.append(
        p(cls("hint"), "With variants, the product's stock is the sum of the variants' stock."));

  // Locations not listed yet.
  Node choices = ul(cls("pf-location-choices column"), ariaLabel("Locations"));
  // Counts the entries put into the list, so the panel below can tell an empty list from a filled
  // one without looking into the node.
  std::size_t offered = 0;
  for (const auto& location : locations_) {
    // Within this loop the name id means this string and hides the id() attribute helper that
    // countCell uses.
    std::string id = textOf(location, "_id");
    // A location without an id could not be matched or saved by id, so it is passed over. A
    // missing "active" flag counts as active; only an explicit false leaves the location out.
    if (id.empty() || location.value("active", true) == false) continue;
    // Rows are compared by location id and not by name, so two locations that share a name can
    // both be listed, while one location cannot be added twice from here.
    if (std::any_of(form_.locations.begin(), form_.locations.end(),
                    [&](const LocationRow& r) { return r.locationId == id; }))
      continue;
    ++offered;
    std::string name = textOf(location, "name");
    choices.append(li(button(
        cls("pf-location-choice row gap-md"), ariaLabel("Add " + name),
        div(cls("column grow"), span(cls("semibold"), name),
            when(!addressLine(location).empty(), span(cls("hint"), addressLine(location)))),
        when(location.value("default", false) == true, span(cls("pill pill-info"), "Default")),
        onClick([this, id, name] {
          // id and name are captured by value, since the click comes long after this loop's
          // variables are gone. The new row changes the form alone; nothing is sent from here.
          // Closing the panel shows the table with the added row.
          LocationRow row;
          row.locationId = id;
          row.name = name;
          form_.locations.push_back(std::move(row));
          addLocationOpen_ = false;
        }))));
  }
  body.append(button(cls("btn btn-secondary btn-sm pf-self-start"), iconNode("add"), "Add location",
                     attr("aria-expanded", addLocationOpen_ ? "true" : "false"),
                     onClick([this] { addLocationOpen_ = !addLocationOpen_; })));
  // The list was built above even when the panel is closed; it is moved into the page here, so
  // choices must not be used afterwards. With nothing offered, a short text takes its place, and
  // the form for a new location is shown either way.
  if (addLocationOpen_) {
    body.append(div(
        cls("pf-location-panel column gap-sm"),
        offered > 0 ? std::move(choices) : p(cls("muted text-sm"), "Every location is listed."),
        form(cls("row gap-sm align-end"), onSubmit([this] { spawn(addNewLocation()); }),
             div(cls("grow"), textField(
                                  "pf-new-location", "Or create a new location", newLocationName_,
                                  [this](const std::string& v) { newLocationName_ = v; },
                                  [] {
                                    FieldOptions o;
                                    o.placeholder = "e.g. Warehouse, Kakuma";
                                    return o;
                                  }())),
             button(cls("btn btn-secondary"), "Create location",
                    onClick([this] { spawn(addNewLocation()); })))));
  }
  return card("Inventory", std::move(body));
}

} // namespace vx::products
