/*
 * Draws the dialog that follows a saved product; its buttons only close it with a bool, leaving
 * the next step to whoever opened it.
 */
#include "ui/screens/products/product_created_dialog.h"

namespace vx::products {

using namespace html;

Node ProductCreatedDialog::render() {
  // There is no close icon; leaving without a button goes through dismiss().
  return div(
      cls("dialog pf-created column gap-md"), role("alertdialog"), attr("aria-modal", "true"),
      ariaLabel("Product created"), iconNode("checkmark-circle", "icon-xl text-success"),
      h2(cls("dialog-title"), "Product created"),
      p(cls("dialog-message"),
        "Your product has been saved successfully. What would you like to do next?"),
      div(cls("dialog-actions"),
          button(cls("btn btn-secondary"), "View Products", onClick([this] { close(false); })),
          button(cls("btn btn-primary"), "Add Another Product", onClick([this] { close(true); }))));
}

} // namespace vx::products
