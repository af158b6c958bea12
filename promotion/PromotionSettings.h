#pragma once
// Build settings of the cross-promotion client. The build may override each (a -D definition); the
// desktop's --service-url overrides the service base URL at run time
// (NetworkManager::setServiceBaseUrl).

#if !defined(TILVANE_PROMOTION_SERVICE_URL)
// The reference service of tools/promo-service.cpp started by hand with --port 8765.
#define TILVANE_PROMOTION_SERVICE_URL "http://127.0.0.1:8765/web-service"
#endif
#if !defined(TILVANE_PROMOTED_PACKAGE_ID)
#define TILVANE_PROMOTED_PACKAGE_ID "org.tilvane.sister"
#endif

namespace SDKOrv
{

// The service's root; every request URL is this followed by a fixed path ("/pub/...").
inline constexpr const char* SERVICE_BASE_URL = TILVANE_PROMOTION_SERVICE_URL;
// The game the in-house banner promotes (a package id, opened through the Java side).
inline constexpr const char* PROMOTED_PACKAGE_ID = TILVANE_PROMOTED_PACKAGE_ID;

} // namespace SDKOrv
