// The demo shop outside the catalogue: the business and its accounts, branches, customers,
// suppliers, vouchers, a purchase order, a segment and a few orders.
#include "sandbox/seed.h"

#include "sandbox/core.h"
#include "sandbox/crypto.h"
#include "sandbox/ids.h"
#include "sandbox/order_book.h"
#include "sandbox/session.h"

#include <fmt/format.h>

namespace vx::sandbox {
namespace {

// Milliseconds, held in 64 bits: 90 * kDay is 7,776,000,000, more than a 32-bit int can hold.
constexpr std::int64_t kHour = 3600LL * 1000;
constexpr std::int64_t kDay = 24 * kHour;

// The kind goes into the id that seedId builds, so renumbering one changes ids that tests spell
// out, such as 665007000000000000000006 for order 6. Numbers 8 and 9 are taken by the enum in
// seed_catalogue.cpp, so a new kind must avoid those too.
enum SeedKind {
  kSeller = 0,
  kLocation = 1,
  kProduct = 2,
  kVariant = 3,
  kCustomer = 4,
  kStaff = 5,
  kSupplier = 6,
  kOrder = 7,
  kVoucher = 10,
  kPurchaseOrder = 11,
  kSegment = 12,
  kOrderItem = 13,
};

// Counts back from the sandbox clock, not the system clock, so a larger ms gives an earlier time.
std::string ago(Core& core, std::int64_t ms) {
  return isoFromMillis(core.now() - ms);
}

// The _id here is the same value that seedDemoShop passes to the other seeders as sid, which ties
// their records to this shop.
json seller(Core& core) {
  return {{"_id", demo::sellerId()},
          {"store_name", "Kilimani Corner Store"},
          {"slug", "kilimani-corner"},
          {"email", demo::kOwnerEmail},
          {"first_name", "Njeri"},
          {"last_name", "Wambui"},
          {"phone", "+254712345678"},
          {"whatsapp_number", "254712345678"},
          {"country", "Kenya"},
          {"city", "Nairobi"},
          {"address", "Argwings Kodhek Road, Kilimani"},
          {"currency", "KES"},
          {"category", "food"},
          {"sales_channels", {"inperson", "online"}},
          {"experience_level", "selling"},
          {"kra_pin", "P051122334K"},
          {"logo", nullptr},
          {"pass_fees_to_buyer", true},
          {"split_payments", true},
          {"transaction_fee_rates", {{"card", 0.029}, {"mpesa", 0.015}}},
          {"preferences", json::object()},
          {"created_at", ago(core, 90 * kDay)}};
}

// The names and numbers of the two branches are repeated by hand in the purchase order, in the
// table in seedOrders and in the catalogue's stock rows. Rename or renumber a branch in all of
// them together.
void seedLocations(Core& core, const std::string& sid) {
  core.save("locations", sid,
            {{"_id", demo::locationId(1)},
             {"name", "Kilimani Shop"},
             {"address", "Argwings Kodhek Road"},
             {"city", "Kilimani, Nairobi, Kenya"},
             {"country", "KE"},
             {"default", true},
             {"active", true},
             {"latitude", -1.2921},
             {"longitude", 36.7856},
             {"pickup_enabled", true},
             {"pickup_ready_time", "Usually ready in 1 hour"},
             {"pickup_instructions", "Ask at the counter."}});
  core.save("locations", sid,
            {{"_id", demo::locationId(2)},
             {"name", "Westlands Kiosk"},
             {"address", "Sarit Centre, Lower Kabete Road"},
             {"city", "Westlands, Nairobi, Kenya"},
             {"country", "KE"},
             {"default", false},
             {"active", true},
             {"latitude", -1.2614},
             {"longitude", 36.8028},
             {"pickup_enabled", false},
             {"pickup_ready_time", ""},
             {"pickup_instructions", ""}});
}

// Gives each member a login account and a staff record under one id. Both accounts are created
// with the account role "staff"; the difference between cashier and manager lies in the staff
// record, in its role and the permissions taken from rolePreset. That result is dereferenced
// unchecked, so a role used here must have a preset.
void seedStaff(Core& core, const std::string& sid) {
  struct Member {
    const char* email;
    const char* first;
    const char* last;
    const char* role;
  };
  // Position decides the id: the cashier is staff 1 and the manager staff 2, as seed.h promises.
  // It also sets the last login, one day ago for the first and two for the second.
  const Member members[] = {{demo::kCashierEmail, "Brian", "Otieno", "staff"},
                            {demo::kManagerEmail, "Aisha", "Mohamed", "manager"}};
  int n = 0;
  for (const auto& m : members) {
    std::string id = demo::staffId(++n);
    // The password is set for this run by resetDemoPasswords.
    core.accounts->createUser({id, m.email, "!", sid, "staff", "", true}, core.nowIso());
    core.save("staff", sid,
              {{"_id", id},
               {"email", m.email},
               {"first_name", m.first},
               {"last_name", m.last},
               {"role", m.role},
               {"permissions", *rolePreset(m.role)},
               {"status", "active"},
               {"last_login_at", ago(core, n * kDay)},
               {"created_at", ago(core, 60 * kDay)}});
  }
}

// Must run before seedOrders, which reads these records back to copy names and contact details
// into the orders.
void seedCustomers(Core& core, const std::string& sid) {
  struct Customer {
    const char* first;
    const char* last;
    const char* email;
    const char* phone;
    const char* pin;
    const char* tag;
  };
  // A customer's number is the position in this table, counted from 1, and seedOrders refers to
  // customers by it. Add new rows at the end, since inserting one would hand existing orders to
  // other people.
  const Customer customers[] = {
      {"Achieng", "Otieno", "achieng.otieno@example.com", "+254722000101", "", "regular"},
      {"David", "Kamau", "david.kamau@example.com", "+254733000102", "", "online"},
      {"Fatuma", "Hassan", "fatuma.hassan@example.com", "+254711000103", "", "regular"},
      {"Peter", "Mwangi", "peter.mwangi@example.com", "+254700000104", "P051234567X", "business"},
      {"Grace", "Njoroge", "grace.njoroge@example.com", "+254720000105", "", "vip"},
      {"Samuel", "Kiprop", "samuel.kiprop@example.com", "+254721000106", "", ""},
      {"Mercy", "Wanjiku", "mercy.wanjiku@example.com", "+254722000107", "", "regular"},
      {"Omar", "Abdi", "omar.abdi@example.com", "+254710000108", "", ""},
  };
  int n = 0;
  for (const auto& c : customers) {
    ++n;
    // An empty tag has the terminator as its first character, which gives an empty array rather
    // than an array holding "". Customer 1 gets ["regular"] and customer 6 gets [].
    json tags = c.tag[0] ? json::array({c.tag}) : json::array();
    // Odd numbers consent to email, so customers 1, 3, 5 and 7 do. Creation dates run from 49 days
    // ago for customer 1 to 42 days ago for customer 8, so a higher number is a newer customer.
    core.save("customers", sid,
              {{"_id", demo::customerId(n)},
               {"first_name", c.first},
               {"last_name", c.last},
               {"email", c.email},
               {"email_verified", true},
               {"phone", c.phone},
               {"phone_verified", false},
               {"kra_pin", c.pin},
               {"status", "active"},
               {"tax_exempt", false},
               {"locale", "en"},
               {"notes", ""},
               {"customer_tags", tags},
               {"marketing_consent", {{"email", n % 2 == 1}, {"sms", false}}},
               {"addresses", json::array()},
               {"total_orders", 0},
               {"total_spent", 0},
               {"created_at", ago(core, (50 - n) * kDay)}});
  }
}

// Saves the suppliers, then one draft purchase order addressed to the first of them. Money here is
// in hundredths of a shilling, unlike product prices: a cost of 13000 is 130 shillings, for sugar
// that sells at 185.
void seedSuppliers(Core& core, const std::string& sid) {
  struct Supplier {
    const char* company;
    const char* contact;
    const char* email;
    const char* whatsapp;
    const char* city;
  };
  const Supplier suppliers[] = {
      {"Nairobi Wholesale Distributors", "James Mutua", "orders@nairobi-wholesale.example",
       "254722100200", "Nairobi"},
      {"Rift Valley Dairies", "Ruth Chebet", "sales@riftvalley-dairies.example", "254733100300",
       "Nakuru"},
      {"Mombasa Textile Traders", "Salim Omar", "hello@mombasa-textiles.example", "254711100400",
       "Mombasa"},
  };
  int n = 0;
  for (const auto& s : suppliers) {
    ++n;
    // Supplier 1 alone has an active order count, which is set by hand to match the single
    // purchase order saved below. The phone is the WhatsApp number with a plus sign in front.
    core.save("suppliers", sid,
              {{"_id", seedId(kSupplier, n)},
               {"company", s.company},
               {"contact_name", s.contact},
               {"email", s.email},
               {"phone", std::string("+").append(s.whatsapp)},
               {"whatsapp", s.whatsapp},
               {"country_region", "Kenya"},
               {"address", ""},
               {"apartment", ""},
               {"city", s.city},
               {"postal_code", ""},
               {"active_po_count", n == 1 ? 1 : 0},
               {"total_spent", n == 1 ? 4520000 : 0},
               {"created_at", ago(core, 70 * kDay)}});
  }
  // Nothing here is calculated or looked up. The lines are 50 * 13000 = 650000 and 40 * 16000 =
  // 640000, which add up to 1290000 over 90 units, so a changed quantity or cost means correcting
  // the line total, total_items, subtotal and total as well. Supplier details, the branch name,
  // titles and SKUs are copies too and must match their own records.
  core.save("purchase_orders", sid,
            {{"_id", seedId(kPurchaseOrder, 1)},
             {"po_number", "PO-0001"},
             {"status", "draft"},
             {"supplier_id", seedId(kSupplier, 1)},
             {"supplier_name", "Nairobi Wholesale Distributors"},
             {"supplier_email", "orders@nairobi-wholesale.example"},
             {"supplier_whatsapp", "254722100200"},
             {"destination_location_id", demo::locationId(1)},
             {"destination_name", "Kilimani Shop"},
             {"payment_terms", "net_30"},
             {"supplier_currency", "KES"},
             {"estimated_arrival", ""},
             {"shipping_carrier", ""},
             {"tracking_number", ""},
             {"reference_number", ""},
             {"note_to_supplier", ""},
             {"tags", ""},
             {"shipping_cost", 0},
             {"tax_inclusive", true},
             {"line_items",
              {{{"product_id", demo::productId(1)},
                {"title", "White Sugar 1kg"},
                {"sku", "KCS-001"},
                {"ordered_quantity", 50},
                {"cost_price", 13000},
                {"tax", 0},
                {"total", 650000}},
               {{"product_id", demo::productId(2)},
                {"title", "Sifted Maize Meal 2kg"},
                {"sku", "KCS-002"},
                {"ordered_quantity", 40},
                {"cost_price", 16000},
                {"tax", 0},
                {"total", 640000}}}},
             {"total_items", 90},
             {"subtotal", 1290000},
             {"tax_amount", 0},
             {"total", 1290000},
             {"created_at", ago(core, 2 * kDay)}});
}

void seedMarketing(Core& core, const std::string& sid) {
  // The unit of value depends on type: 10 with "percentage" is ten percent, while 20000 with
  // "fixed_amount" is 200 shillings in hundredths.
  auto voucher = [&](int n, const char* code, const char* type, double value, double minimum,
                     json until) {
    // Wrapping the literal in std::string compares the text; two const char* would compare
    // addresses. Percentage vouchers get a cap of 50000, and the fixed one gets null because its
    // amount is already fixed.
    core.save("vouchers", sid,
              {{"_id", seedId(kVoucher, n)},
               {"code", code},
               {"discount_type", type},
               {"discount_value", value},
               {"min_order_value", minimum},
               {"max_discount", type == std::string("percentage") ? json(50000) : json(nullptr)},
               {"usage_limit", 0},
               {"used_count", 0},
               {"per_customer", 1},
               {"valid_until", until},
               {"applies_to", "all"},
               {"is_active", true}});
  };
  voucher(1, "KARIBU10", "percentage", 10, 0, nullptr);
  voucher(2, "SAVE200", "fixed_amount", 20000, 100000, nullptr);
  // The end date is a fixed moment, not one relative to the clock: midnight in Nairobi at the
  // start of February 2024, written in UTC. is_active stays true, so the date is the one thing
  // that marks this voucher as over.
  voucher(3, "OLDDEAL", "percentage", 15, 0, "2024-01-31T21:00:00.000Z");
  core.save("segments", sid,
            {{"_id", seedId(kSegment, 1)},
             {"name", "Big spenders"},
             {"filters",
              {{"match", "all"},
               {"rules", {{{"field", "total_spent_kes"}, {"op", "gte"}, {"value", 5000}}}}}}});
}

// Holds numbers, not ids, and both product and variant count from 1. {34, 2, 2} means two of the
// second variant of product 34, the T-shirt in M / Black.
struct Line {
  int product;
  int variant; // 0 for none
  int quantity;
};

// Copies title, price and SKU from the saved products, so the orders agree with the catalogue. It
// adds to subtotal and count without resetting them, so the caller must pass both as zero. For the
// first order, two sugar at 185 and one bread at 70 give a subtotal of 440 and a count of 3.
json orderItems(Core& core, const std::string& sid, int order, const std::vector<Line>& lines,
                double& subtotal, int& count) {
  json items = json::array();
  int n = 0;
  for (const auto& l : lines) {
    // Dereferenced without a check, so the catalogue must be saved before the orders, and each
    // line must name a product that exists.
    auto product = *core.store->get("products", sid, demo::productId(l.product));
    // Sixteen ids are set aside per order: order 1 uses 17 to 32 and order 2 starts at 33. A
    // seventeenth line would take the id of the next order's first item. The SKU is read with a
    // default because products with variants have none of their own.
    json item = {{"_id", seedId(kOrderItem, order * 16 + ++n)},
                 {"product_id", product["_id"]},
                 {"title", product["title"]},
                 {"price", product["price"]},
                 {"quantity", l.quantity},
                 {"sku", product.value("sku", "")},
                 {"image", ""},
                 {"discount", 0},
                 {"tax", 0},
                 {"status", "delivered"},
                 {"variant_name", ""},
                 {"seller_id", sid}};
    // The variant's own price and SKU replace those of the product, since variants can differ in
    // price: the large white T-shirt costs 900 while the product says 850. The number must not
    // exceed the product's variant count, because the index is not checked.
    if (l.variant) {
      const json& v = product["variants"][l.variant - 1];
      item["variant_id"] = v["_id"];
      item["variant_name"] = v["name"];
      item["price"] = v["price"];
      item["sku"] = v["sku"];
    }
    // Rounding happens per line, before adding up, so the order's subtotal agrees with the line
    // amounts it shows.
    item["subtotal"] = roundCents(item["price"].get<double>() * l.quantity);
    subtotal += item["subtotal"].get<double>();
    count += l.quantity;
    items.push_back(item);
  }
  return items;
}

// Turns each row of the table into a full order. A location other than 0 makes it a till sale,
// fulfilled and without shipping; 0 makes it a web order, unfulfilled and with 250 for shipping.
// Products and customers must already be saved, because both are read back from the store.
void seedOrders(Core& core, const std::string& sid) {
  struct OrderSeed {
    std::vector<Line> lines;
    const char* method; // "" for unpaid
    int customer;       // 0: walk-in
    int location;       // 0: online
    std::int64_t age;
    const char* status;
    const char* etims; // "" for none
  };
  // The first row reads: two of product 1 and one of product 9, paid in cash by a walk-in at
  // branch 1 three days ago, delivered, with its tax receipt done. Position gives the order id and
  // the receipt numbers, and a test names order 6 as the one still waiting, so add new rows at the
  // end.
  const std::vector<OrderSeed> orders = {
      {{{1, 0, 2}, {9, 0, 1}}, "cash", 0, 1, 3 * kDay, "delivered", "synced"},
      {{{5, 0, 1}, {4, 0, 3}}, "mpesa", 1, 1, 2 * kDay + 4 * kHour, "delivered", "synced"},
      {{{34, 2, 2}}, "card", 5, 2, 2 * kDay, "delivered", "synced"},
      {{{30, 0, 1}, {22, 0, 1}}, "", 2, 0, 30 * kHour, "pending", ""},
      {{{36, 1, 1}, {37, 0, 2}}, "mpesa", 3, 0, 26 * kHour, "processing", "synced"},
      {{{11, 0, 6}, {13, 0, 2}}, "cash", 0, 2, 1 * kHour, "delivered", "pending"},
      {{{28, 0, 1}}, "", 6, 0, 5 * kDay, "cancelled", ""},
      {{{31, 0, 1}}, "", 4, 0, 4 * kHour, "draft", ""},
  };
  // Indexed by location number. The empty first entry keeps the index in step and is not read,
  // since web orders skip the lookup.
  const char* locations[] = {"", "Kilimani Shop", "Westlands Kiosk"};
  int n = 0;
  for (const auto& o : orders) {
    ++n;
    // Fresh for each order, because orderItems adds to whatever these hold.
    double subtotal = 0;
    int count = 0;
    // Taken once, so creation, time of supply and payment carry exactly the same time.
    std::string at = ago(core, o.age);
    bool pos = o.location != 0;
    // The order of entries matters. Elements of a braced list are evaluated left to right, so
    // "items" must stay ahead of item_count, subtotal and total: orderItems fills the variables
    // they read. Moved below them, it would leave those fields computed from zero. Row 5 gives
    // 1100 + 2 * 350 = 1800, and 2050 with shipping.
    json order = {{"_id", seedId(kOrder, n)},
                  {"order_number", nextOrderNumber(core, sid)},
                  {"items", orderItems(core, sid, n, o.lines, subtotal, count)},
                  {"item_count", count},
                  {"subtotal", roundCents(subtotal)},
                  {"discount", 0},
                  {"discount_type", "amount"},
                  {"discount_value", 0},
                  {"shipping_cost", pos ? 0 : 250},
                  {"service_fee", 0},
                  {"service_fee_rate", 0},
                  {"tip", 0},
                  {"tax", 0},
                  {"total", roundCents(subtotal + (pos ? 0 : 250))},
                  {"currency", "KES"},
                  {"status", o.status},
                  {"fulfillment_status", pos ? "fulfilled" : "unfulfilled"},
                  {"platform", pos ? "pos" : "web"},
                  {"source", pos ? "pos" : "online_store"},
                  {"notes", ""},
                  {"tags", json::array()},
                  {"time_of_supply", at},
                  {"created_at", at}};
    // The key is present on cancelled orders and left out of the others, rather than being set to
    // false.
    if (std::string(o.status) == "cancelled") order["cancelled"] = true;
    // An empty method means unpaid: the status is "pending", and neither method nor paid_at is
    // written.
    json payment = {{"status", o.method[0] ? "paid" : "pending"}};
    if (o.method[0]) {
      payment["method"] = o.method;
      payment["paid_at"] = at;
      // Padded to seven digits, so order 2 gets SBX0000002.
      if (std::string(o.method) == "mpesa") payment["mpesa_receipt"] = fmt::format("SBX{:07}", n);
    }
    order["payment"] = payment;
    if (pos) order["location_id"] = demo::locationId(o.location);
    if (pos) order["location_name"] = locations[o.location];
    // Starts as the walk-in address. A known customer then replaces the name and adds contact
    // details, while country and city stay as set here.
    json address = {{"full_name", "Walk-in customer"}, {"country", "Kenya"}, {"city", "Nairobi"}};
    if (o.customer) {
      // The details are copied into the order, so it keeps them as they were at seeding. The
      // customer must already be saved, as the result is dereferenced unchecked.
      auto c = *core.store->get("customers", sid, demo::customerId(o.customer));
      order["customer"] = {{"_id", c["_id"]},
                           {"first_name", c["first_name"]},
                           {"last_name", c["last_name"]},
                           {"email", c["email"]},
                           {"phone", c["phone"]}};
      address["full_name"] =
          c["first_name"].get<std::string>() + " " + c["last_name"].get<std::string>();
      address["phone"] = c["phone"];
      address["email"] = c["email"];
      if (!pos) address["address_line_1"] = "Ngong Road, Kilimani";
    }
    order["shipping_address"] = address;
    // Unpaid orders in the table have no receipt state, and for them the key is left out
    // altogether.
    if (o.etims[0]) order["etims_sync_status"] = o.etims;
    if (std::string(o.etims) == "synced") {
      order["etims_cu_number"] = "KRACU0100000321";
      // Built from the order's number, so order 1 gets SEED000001, and the link below ends in the
      // same text.
      order["etims_invoice_number"] = fmt::format("SEED{:06}", n);
      order["etims_qr_url"] = fmt::format("https://etims.sandbox.invalid/verify/SEED{:06}", n);
    }
    // Saved before its receipt is scheduled, so the order is already in the store when that work
    // falls due.
    core.save("orders", sid, order);
    // The newest sale still waits for its receipt, so the demo shows one arriving.
    if (std::string(o.etims) == "pending")
      core.store->scheduleReceipt(sid, order["_id"], core.now() + core.options.etimsDelayMs);
  }
}

} // namespace

namespace demo {
std::string sellerId() {
  return seedId(kSeller, 1);
}
std::string locationId(int n) {
  return seedId(kLocation, static_cast<std::uint64_t>(n));
}
std::string productId(int n) {
  return seedId(kProduct, static_cast<std::uint64_t>(n));
}
// Leaves sixteen numbers per product so that variants of different products cannot share an id.
// Variants 1 to 6 of product 34 become 545 to 550, and product 35 starts at 561.
std::string variantId(int product, int n) {
  return seedId(kVariant, static_cast<std::uint64_t>(product * 16 + n));
}
std::string customerId(int n) {
  return seedId(kCustomer, static_cast<std::uint64_t>(n));
}
std::string staffId(int n) {
  return seedId(kStaff, static_cast<std::uint64_t>(n));
}
} // namespace demo

// Writes the whole shop inside one transaction, committed after the last write. The order of calls
// matters near the end: seedOrders reads products and customers back, so both must come first. It
// does not check whether the shop already exists, which is left to the caller.
void seedDemoShop(Core& core) {
  Database::Transaction tx(*core.db);
  const std::string sid = demo::sellerId();
  core.save("sellers", sid, seller(core));
  // The owner's user id is the seller id itself, whereas staff accounts have ids of their own.
  core.accounts->createUser({sid, demo::kOwnerEmail, "!", sid, "owner", "+254712345678", true},
                            core.nowIso());
  seedLocations(core, sid);
  seedStaff(core, sid);
  seedCatalogue(core, sid);
  seedCustomers(core, sid);
  seedSuppliers(core, sid);
  seedMarketing(core, sid);
  seedOrders(core, sid);
  tx.commit();
  core.log("[sandbox] Seeded the demo shop Kilimani Corner Store");
}

// Acts when the owner's address belongs to the demo shop. If that account is missing or tied to
// another seller, it returns early and leaves the passwords and core.demo untouched. A shop
// reopened from a data file therefore gets this run's password without being seeded again.
void resetDemoPasswords(Core& core) {
  auto owner = core.accounts->userByEmail(demo::kOwnerEmail);
  if (!owner || owner->sellerId != demo::sellerId()) return;
  // No password is built in: a configured one, else a fresh one for this run.
  std::string password = core.options.demoPassword;
  if (password.empty())
    password = "Kilimani-" + randomFrom("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", 4) + "-" +
               randomFrom("abcdefghijkmnpqrstuvwxyz23456789", 4) + "!";
  // Each account is looked up again and must belong to the same seller, so a staff member who was
  // removed or moved to another shop is skipped.
  for (const char* email : {demo::kOwnerEmail, demo::kCashierEmail, demo::kManagerEmail}) {
    if (auto user = core.accounts->userByEmail(email); user && user->sellerId == owner->sellerId)
      core.accounts->setPassword(user->id, hashPassword(password, core.options.passwordIterations));
  }
  // Keeps the plain password in memory for this run, since the accounts receive only its hash.
  core.demo = {demo::kOwnerEmail, password, owner->sellerId};
}

} // namespace vx::sandbox
