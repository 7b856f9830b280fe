#pragma once

// Everything a screen or store needs to talk to the backend: the requester `api()`, its errors,
// and every operation group.
//
// Operations are free functions in one namespace per group, named as in the protocol table:
// `orderAPI.markPaid` is `orderAPI::markPaid(id)`, `customerAPI.segments.list` is
// `customerAPI::segments::list()`. Names that are C++ keywords take a trailing underscore:
// `delete_`, `invoiceAPI::void_`, `authAPI::register_` (and `api().delete_`).
//
//   ui::Task<void> OrderScreen::load() {
//     auto r = co_await orderAPI::get(id_);
//     if (!r) {
//       if (r.isNetworkError()) { /* offline: fall back to the synced tables */ }
//       error_ = r.error().message("Could not load the order.");
//       co_return;
//     }
//     order_ = recordFrom(r->data, "order");
//   }
//
// Results: every operation resolves with a Result (result.h), never by throwing: its value, or
// an Error carrying the status, whether it got no answer at all (isNetwork) and the sentence to
// show (message). Most groups' value is the ApiResponse (`Response`; read `->data`, the parsed
// JSON; `->body` for text and bytes); menuAPI, pageAPI, printTemplateAPI, the notification
// groups and the assistant groups give the body (or nothing: Result<void>). Ids placed in paths are
// percent-encoded. Records and filters are nlohmann::json, passed through unchanged. Inside a
// coroutine, build JSON and option objects in a named variable or a plain function before awaiting
// (g++ 12 miscompiles some braced temporaries in coroutine bodies).

#include "ui/core/api/accounting_api.h"
#include "ui/core/api/api_error.h"
#include "ui/core/api/api_response.h"
#include "ui/core/api/auth_api.h"
#include "ui/core/api/catalogue_api.h"
#include "ui/core/api/customers_api.h"
#include "ui/core/api/documents_api.h"
#include "ui/core/api/lookup_api.h"
#include "ui/core/api/marketing_api.h"
#include "ui/core/api/nivo_api.h"
#include "ui/core/api/notifications_api.h"
#include "ui/core/api/products_api.h"
#include "ui/core/api/purchasing_api.h"
#include "ui/core/api/requester.h"
#include "ui/core/api/result.h"
#include "ui/core/api/sales_api.h"
#include "ui/core/api/seller_api.h"
#include "ui/core/api/staff_api.h"
#include "ui/core/api/storefront_api.h"
