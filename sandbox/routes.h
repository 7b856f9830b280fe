/*
 * Declares the functions that attach the HTTP handlers, which Sandbox::start calls before it binds
 * the port, so no request meets a half-filled route table.
 */
#pragma once

#include <httplib.h>

namespace vx::sandbox {

class Core;

// One function per area; each adds its routes to the server.
void registerAuthRoutes(httplib::Server& server, Core& core);
void registerStaffRoutes(httplib::Server& server, Core& core);
void registerSyncRoutes(httplib::Server& server, Core& core);
void registerPosRoutes(httplib::Server& server, Core& core);
void registerOrderRoutes(httplib::Server& server, Core& core);
void registerCollectionRoutes(httplib::Server& server, Core& core);
void registerCatalogueRoutes(httplib::Server& server, Core& core);
void registerNotificationPreferenceRoutes(httplib::Server& server, Core& core);
// httplib tries handlers in the order they were added, so the order of the calls in start decides
// between overlapping patterns.
void registerControlRoutes(httplib::Server& server, Core& core);

} // namespace vx::sandbox
