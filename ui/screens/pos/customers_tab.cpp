/*
 * Draws the till's customer tab: the customer on the sale, a quick-name form, a search box and the
 * matching synced customers. Typing only stores text in the tab's two fields, which the next
 * render reads. The tab does not keep the selection: it is given as `selected` on each render, and
 * every choice goes out through `onSelect`.
 */
#include "ui/screens/pos/customers_tab.h"

#include "ui/core/sync/synced_table.h"
#include "ui/screens/pos/catalogue.h"
#include "ui/screens/pos/customer_search.h"
#include "ui/screens/sync/sync_components.h"

namespace vx::pos {

using namespace html;

Node CustomersTab::render(const std::optional<SaleCustomer>& selected,
                          const std::function<void(std::optional<SaleCustomer>)>& onSelect) {
  auto rows = sync::useSyncedTable("customers");
  auto hits = matchingCustomers(*rows, search_, kMaxRows);
  Node list = ul(cls("pos-customer-rows"), ariaLabel("Customers"));
  for (const auto& row : hits) {
    SaleCustomer c = saleCustomerOf(*row);
    // Both ids must be present. A quick-name customer is built without one, and comparing the
    // optionals directly would make two missing ids count as equal.
    const bool attached = selected && selected->_id && c._id && *selected->_id == *c._id;
    std::string contact;
    for (const char* key : {"phone", "email"}) {
      std::string v = displayTextOf(*row, key);
      if (!v.empty()) contact += (contact.empty() ? "" : " · ") + v;
    }
    list.append(li(button(
        cls(attached ? "pos-customer-row row gap-sm align-center chosen"
                     : "pos-customer-row row gap-sm align-center"),
        attr("aria-pressed", attached ? "true" : "false"), span(cls("avatar"), c.name.substr(0, 1)),
        div(cls("column grow"), div(cls("semibold truncate"), title(c.name), c.name),
            div(cls("muted text-sm truncate"), title(contact),
                contact.empty() ? std::string("No contact info") : contact)),
        when(attached, iconNode("checkmark-circle")), onClick([onSelect, c, attached] {
          // Pressing the attached row detaches it. `attached` and `c` are copies from this render,
          // because the handler runs after the loop's variables are gone.
          if (attached)
            onSelect(std::nullopt);
          else
            onSelect(c);
        }))));
  }
  auto useQuickName = [this, onSelect] {
    const std::string name = trimmed(quickName_);
    // Submitting the form also lands here, so a blank name is stopped even though only the button
    // is disabled for it.
    if (name.empty()) return;
    SaleCustomer c;
    c.name = name;
    // Clearing the field before the call means a second run from the same press finds no name and
    // stops.
    quickName_.clear();
    onSelect(c);
  };
  Node body = std::move(list);
  if (hits.empty()) {
    sync::SyncEmptyOptions empty;
    empty.query = search_;
    empty.noResultsText = search_.empty() ? std::string("No customers yet")
                                          : std::string("No customers match your search");
    body = sync::SyncEmpty(empty);
  }
  // The arguments of `when` are built whether or not there is a selection, so the name is read
  // behind its own check each time.
  return section(
      cls("pos-customers column gap-md"), ariaLabel("Customers"),
      h2(cls("pos-mode-title"), "Customers"),
      when(selected.has_value(),
           div(cls("row between align-center pos-on-sale"),
               span(cls("truncate"), title(selected ? selected->name : std::string()),
                    "On this sale: " + (selected ? selected->name : std::string())),
               button(cls("btn btn-ghost btn-sm"), ariaLabel("Detach customer"), iconNode("close"),
                      onClick([onSelect] { onSelect(std::nullopt); })))),
      form(cls("row gap-sm"), onSubmit(useQuickName),
           input(cls("input grow"), placeholder("Quick name for this sale (no account)"),
                 ariaLabel("Quick name for this sale (no account)"), value(quickName_),
                 onInput([this](const Event& e) { quickName_ = e.value; })),
           button(cls("btn btn-secondary"), disabled(trimmed(quickName_).empty()), "Use",
                  onClick(useQuickName))),
      input(cls("input"), type("search"), placeholder("Search customers"),
            ariaLabel("Search customers"), value(search_),
            onInput([this](const Event& e) { search_ = e.value; })),
      std::move(body));
}

} // namespace vx::pos
