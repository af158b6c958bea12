/*
 * Checks which texts are taken as an override of the service's base URL, and which URL is in use
 * after each attempt.
 */
#include "app/BuildSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(BuildSettingsTest, ServiceUrlOverrideTakesOnlyHttpBaseUrls)
{
    EXPECT_EQ(BuildSettings::getServiceBaseUrl(), BuildSettings::DEFAULT_SERVICE_BASE_URL);
    const struct
    {
        const char* url;
        bool accepted;
        const char* used; // the base URL in use afterwards (nullptr: unchanged)
    } cases[] = {
        {"http://127.0.0.1:9000/web-service", true, "http://127.0.0.1:9000/web-service"},
        {"https://promo.example/ws/", true, "https://promo.example/ws"},
        {"ftp://promo.example/ws", false, nullptr},
        {"http://", false, nullptr},
        {"http:///path", false, nullptr},
        {"http://host/ws?x=1", false, nullptr},
        {"http://host/w s", false, nullptr},
        {"http://host/ws#frag", false, nullptr},
        {"file:///etc/passwd", false, nullptr},
        {"", true, BuildSettings::DEFAULT_SERVICE_BASE_URL},
    };
    // The override outlives each case, so the rows build on one another. The last row, the empty
    // text, goes back to the default and so leaves no override behind.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Read before the call because a refused text must leave the previous override standing,
        // not the default. An accepted URL loses its trailing slash, as the second row shows.
        const std::string before = BuildSettings::getServiceBaseUrl();
        EXPECT_EQ(BuildSettings::setServiceBaseUrl(c.url), c.accepted);
        EXPECT_EQ(BuildSettings::getServiceBaseUrl(), c.used != nullptr ? std::string(c.used) : before);
    }
    EXPECT_EQ(std::string(BuildSettings::VIEW_NAME), "Tilvane");
    EXPECT_TRUE(BuildSettings::isServiceBaseUrl(BuildSettings::DEFAULT_SERVICE_BASE_URL));
    EXPECT_TRUE(BuildSettings::isServiceBaseUrl(BuildSettings::SISTER_GAME_LINK));
}

} // namespace
