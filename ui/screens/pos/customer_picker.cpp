/*
 * Runs the dialog that picks the customer of a sale: a synced row, a name for this sale only, a
 * newly saved customer, or none. One flag, creating_, switches the sheet between the searchable
 * list and the form. Typing in the form writes into draft_, which save() checks and sends to the
 * backend, or stores offline when the network fails. Picks, removal and a successful save all end
 * in choose(), which closes the dialog with the result.
 */
#include "ui/screens/pos/customer_picker.h"

#include "ui/core/api/api_error.h"
#include "ui/core/api/api_response.h"
#include "ui/core/api/customers_api.h"
#include "ui/core/sync/offline_writers.h"
#include "ui/core/sync/synced_table.h"
#include "ui/runtime/app.h"
#include "ui/screens/pos/catalogue.h"

#include <cctype>

namespace vx::pos {

using namespace html;
using nlohmann::json;

namespace {

// The backend's sentence for a refused customer: the answer's `message`, else the error's own
// text, else our own.
std::string saveFailure(const api::Error& e) {
  if (auto text = e.bodyText("message")) return *text;
  return e.ownText().empty() ? std::string("Could not save customer") : e.ownText();
}

// Text made only of spaces counts as empty, so optional customer fields stay unset instead of
// holding blanks.
std::optional<std::string> nonEmpty(const std::string& text) {
  if (trimmed(text).empty()) return std::nullopt;
  return trimmed(text);
}

} // namespace

CustomerPicker::CustomerPicker(std::optional<SaleCustomer> selected)
    : selected_(std::move(selected)) {
  // The id must match the search input built in renderList.
  ui::App::current().effects().focus("#pos-customer-search");
}

// The two optionals mean different things: the outer one says that a choice was made, the inner
// one holds the customer. An empty inner value therefore removes the customer from the sale,
// whereas the Close button calls close() with no value at all.
void CustomerPicker::choose(std::optional<SaleCustomer> customer) {
  close(std::optional<std::optional<SaleCustomer>>(std::move(customer)));
}

Node CustomerPicker::render() {
  return div(cls("sheet pos-customer-picker"), role("dialog"), attr("aria-modal", "true"),
             ariaLabel(creating_ ? "New customer" : "Customer"),
             creating_ ? renderForm() : renderList());
}

Node CustomerPicker::renderList() {
  auto rows = sync::useSyncedTable("customers");
  auto hits = matchingCustomers(*rows, search_, kMaxRows);
  Node list = ul(cls("pos-customer-rows"), ariaLabel("Customers"));
  for (const auto& row : hits) {
    // The click handler below captures a copy of `c`, because it runs long after this loop pass
    // has ended.
    SaleCustomer c = saleCustomerOf(*row);
    std::string contact;
    for (const char* key : {"phone", "email"}) {
      std::string v = displayTextOf(*row, key);
      // The separator goes in only when something precedes it, so a row with just an email shows
      // the email alone.
      if (!v.empty()) contact += (contact.empty() ? "" : " · ") + v;
    }
    list.append(li(button(
        cls("pos-customer-row row gap-sm align-center"), span(cls("avatar"), c.name.substr(0, 1)),
        div(cls("column grow"), div(cls("semibold truncate"), title(c.name), c.name),
            div(cls("muted text-sm truncate"), title(contact),
                contact.empty() ? std::string("No contact info") : contact)),
        onClick([this, c] { choose(c); }))));
  }
  // Blank input gives an empty string here, which hides the button for using the typed name.
  const std::string typed = trimmed(search_);
  // The node passed to `when` is built before the condition is applied, so the "On this sale"
  // texts must test selected_ again; reading the name directly would dereference an empty
  // optional.
  return div(cls("column gap-md"),
             div(cls("row between align-center"), h2(cls("dialog-title"), "Customer"),
                 button(cls("btn btn-ghost btn-icon"), ariaLabel("Close"), iconNode("close"),
                        onClick([this] { close(); }))),
             input(id("pos-customer-search"), cls("input"), type("search"),
                   placeholder("Search name, phone or email"), ariaLabel("Search customers"),
                   value(search_), onInput([this](const Event& e) { search_ = e.value; })),
             when(selected_.has_value(),
                  div(cls("row between align-center pos-on-sale"),
                      span(cls("truncate"), title(selected_ ? selected_->name : std::string()),
                           "On this sale: " + (selected_ ? selected_->name : std::string())),
                      button(cls("btn btn-ghost btn-sm"), "Remove",
                             onClick([this] { choose(std::nullopt); })))),
             div(cls("row wrap gap-sm"),
                 button(cls("btn btn-secondary"), iconNode("person-add-outline"), "New customer",
                        onClick([this] {
                          // The draft is rebuilt from the search text each time the form opens, so
                          // entries left from an earlier visit are replaced.
                          draft_ = draftFromSearch(search_);
                          error_.clear();
                          creating_ = true;
                          ui::App::current().effects().focus("#pos-new-first");
                        })),
                 when(!typed.empty(),
                      button(cls("btn btn-ghost"), "Use \"" + typed + "\" for this sale only",
                             onClick([this, typed] {
                               // No _id is set, which marks the name as belonging to this sale
                               // only; nothing is saved to the customers.
                               SaleCustomer c;
                               c.name = typed;
                               choose(c);
                             })))),
             std::move(list));
}

// Builds one labelled input bound to a draft member. The member pointer lets the same code read
// and write whichever field it is given, and a maxLength of 0 or less sets no limit.
Node CustomerPicker::formField(const std::string& fieldId, const std::string& labelText,
                               std::string CustomerDraft::*field, const std::string& inputType,
                               bool upperCase, int maxLength) {
  Node control = input(id(fieldId), cls("input"), type(inputType), value(draft_.*field),
                       onInput([this, field, upperCase](const Event& e) {
                         std::string v = e.value;
                         if (upperCase) {
                           for (char& c : v)
                             c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                         }
                         draft_.*field = std::move(v);
                       }));
  // Upper-casing makes the draft differ from what was typed: "p05" is stored as "P05". Only such
  // fields need their value forced.
  if (upperCase) control.append(forceValue());
  if (maxLength > 0) control.append(html::maxLength(maxLength));
  return div(cls("field"), label(cls("label"), forId(fieldId), labelText), std::move(control));
}

Node CustomerPicker::renderForm() {
  // Both submitting the form and clicking the button start save(), so each handler checks saving_
  // to avoid creating the customer twice.
  return form(cls("column gap-md"), onSubmit([this] {
                if (!saving_) spawn(save());
              }),
              div(cls("row gap-sm align-center"),
                  button(cls("btn btn-ghost btn-icon"), ariaLabel("Back"), iconNode("arrow-back"),
                         onClick([this] {
                           creating_ = false;
                           error_.clear();
                         })),
                  h2(cls("dialog-title"), "New customer")),
              formField("pos-new-first", "First name *", &CustomerDraft::firstName, "text"),
              formField("pos-new-last", "Last name", &CustomerDraft::lastName, "text"),
              formField("pos-new-email", "Email *", &CustomerDraft::email, "email"),
              formField("pos-new-phone", "Phone", &CustomerDraft::phone, "tel"),
              formField("pos-new-pin", "KRA PIN (optional, e.g. P051234567X)",
                        &CustomerDraft::kraPin, "text", true, 11),
              p(cls("hint"), "Saved to your customers. Works offline - syncs automatically."),
              when(!error_.empty(), p(cls("field-error"), role("alert"), error_)),
              button(cls("btn btn-primary btn-block"), disabled(saving_),
                     saving_ ? "Saving..." : "Save & attach to sale", onClick([this] {
                       if (!saving_) spawn(save());
                     })));
}

ui::Task<void> CustomerPicker::save() {
  // The assignment also clears the message of an earlier attempt once the draft is in order.
  error_ = draftProblem(draft_);
  if (!error_.empty()) co_return;
  // Set before the first co_await, so that handlers running while the request is pending see it.
  saving_ = true;
  const json record = customerRecordOf(draft_);
  std::string id;
  std::string failure;
  api::Response r = co_await api::customerAPI::create(record);
  if (r) {
    id = createdCustomerId(r->data);
  } else if (r.isNetworkError()) {
    // Only a network error leads to the offline writer. A customer the backend refused is not
    // stored locally, and its message is shown instead. An exception from the writer is wrapped as
    // a local error so that it gets its text from saveFailure too.
    try {
      id = sync::createCustomerOffline(record);
    } catch (const std::exception& e) {
      failure = saveFailure(api::Error::local(e.what()));
    }
  } else {
    failure = saveFailure(r.error());
  }
  // Cleared before the failure check, so the form can be submitted again after an error. The
  // dialog then stays open with the draft intact.
  saving_ = false;
  if (!failure.empty()) {
    error_ = failure;
    co_return;
  }
  SaleCustomer c;
  // Without an id in the answer, _id stays unset rather than holding an empty string.
  if (!id.empty()) c._id = id;
  c.name = trimmed(draft_.firstName);
  if (!trimmed(draft_.lastName).empty()) c.name += " " + trimmed(draft_.lastName);
  c.email = lowered(trimmed(draft_.email));
  c.phone = nonEmpty(draft_.phone);
  // Normalizing comes first, so a PIN of spaces ends up unset.
  c.kra_pin = nonEmpty(normalizeKraPin(draft_.kraPin));
  choose(c);
}

// Callers must check both levels: an empty outer optional means no choice was made, while a
// present outer one with nothing inside means the sale should have no customer.
ui::Task<std::optional<std::optional<SaleCustomer>>>
openCustomerPicker(std::optional<SaleCustomer> selected) {
  auto picker = std::make_unique<CustomerPicker>(std::move(selected));
  co_return co_await ui::App::current().dialogs().open<std::optional<SaleCustomer>>(
      std::move(picker));
}

} // namespace vx::pos
