/*
 * Serves one process-wide identity, built from the build's macros on first use.
 */
#include "host/platform/app_identity.h"

namespace vx::platform {

const AppIdentity& appIdentity() {
  static const AppIdentity identity{VENDRIX_APP_NAME, VENDRIX_APP_VERSION, VENDRIX_BUNDLE_ID};
  return identity;
}

} // namespace vx::platform
