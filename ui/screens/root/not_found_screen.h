#pragma once

#include "ui/runtime/screen.h"

namespace vx::screens {

// "+not-found": any path no route answers.
class NotFoundScreen final : public ui::Screen {
public:
  html::Node render() override;
};

} // namespace vx::screens
