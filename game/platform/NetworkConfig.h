#pragma once

#include <filesystem>
#include <string>

// The addresses and switches of the outside web services (spreadsheet, store page, geolocation)
// and the cross-promotion settings, read once from "network.json" in the data directory. The
// built-in defaults name no service, so a default install makes no request. Read by CrossManager,
// MoregameItemUi and CheckIPInternet. The file, every key optional:
//   {"spreadsheetUrl": "https://sheets.example", "storeUrl": "https://store.example",
//    "geolocationUrl": "http://geo.example",
//    "crossPromotion": {"sheetId": "...", "gridId": "0", "checkCondition": true, "conditionKey": "..."}}
// A known key of the wrong type, or an address that is not plain http(s), voids the whole file.
class NetworkConfig {
  public:
    static constexpr const char* FILE_NAME = "network.json";

    // Base addresses ("https://host[:port]", no trailing slash); empty means "not configured".
    std::string spreadsheetUrl;
    std::string storeUrl;
    std::string geolocationUrl;
    // The cross-promotion sheet and its gate.
    std::string sheetId;
    std::string gridId = "0";
    bool checkCondition = false;
    std::string conditionKey;

    // The configuration of this run: the data directory's file, read on first use.
    static const NetworkConfig& Current();
    // Forgets the loaded configuration (a new engine reads its own data directory).
    static void Reset();

    // Reads a configuration text; anything malformed gives the defaults, with a log line.
    static NetworkConfig Parse(const std::string& text);
    static NetworkConfig Load(const std::filesystem::path& file);
};
