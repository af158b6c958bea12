#pragma once
// The JSON member names of the promotion service's replies, shared by the whole client. Several
// are not read by anything in this game; they name the rest of the service's vocabulary.

namespace SDKOrv
{

struct JSONFieldConstant
{
    // Reply envelope.
    static constexpr const char* RESULT_CODE = "core_result_code";
    static constexpr const char* BEAN_TYPE = "bean_type";
    static constexpr const char* BEAN = "bean";
    static constexpr const char* EXTRA_INFO = "extra_info";
    // Payload of a list.
    static constexpr const char* MEMBER = "member";
    static constexpr const char* LIST_SIZE = "list_size";
    static constexpr const char* TOTAL_PAGE = "total_page";
    // Items.
    static constexpr const char* ID = "id";
    static constexpr const char* TS_CREATED = "ts_created";
    static constexpr const char* TS_LAST_MODIFIED = "ts_last_modified";
    static constexpr const char* GAME_NAME = "game_name";
    static constexpr const char* PACKAGE_ID = "package_id";
    static constexpr const char* PACKAGE_IOS_ID = "package_ios_id";
    static constexpr const char* DEFAULT_LINK_SHARE = "default_link_share";
    static constexpr const char* ICON_FILE_PATH = "icon_file_path";
    static constexpr const char* TOKEN = "token";
    static constexpr const char* CAMPAIGN_ID = "campaign_id";
    // Not read.
    static constexpr const char* INFO = "info";
    static constexpr const char* NAME = "name";
    static constexpr const char* PARENT_ID = "parent_id";
    static constexpr const char* OWNER_ID = "owner_id";
    static constexpr const char* RELOAD = "reload";
    static constexpr const char* TIMESTAMP_RELOAD = "ts_reload";
    static constexpr const char* GAME_ID = "game_id";
    static constexpr const char* ORDER_INDEX = "order_index";
    static constexpr const char* LINK_SHARE = "link_share";
    static constexpr const char* TS_START = "ts_start";
    static constexpr const char* TS_END = "ts_end";
    static constexpr const char* USERNAME = "username";
    static constexpr const char* PASSWORD = "password";
    static constexpr const char* ROLE = "role";
    static constexpr const char* IS_PAUSE = "is_pause";
};

} // namespace SDKOrv
