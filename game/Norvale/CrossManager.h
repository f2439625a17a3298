#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Norvale/MoregameInfors.h"
#include "engine/Bitmap.h"
#include "engine/Component.h"

namespace engine {
class Node;
}

namespace Norvale {

class MoregameItemUi;

// Downloads the published sheet of promoted games once per run, hands its entries out to the
// promotion tiles and caches their icons as files. One manager lives for the whole run; the home
// screen creates it through CreateHomeTile, the tiles reach it through Ins().
class CrossManager : public engine::Component {
  public:
    using Table = std::vector<std::vector<std::string>>;
    using TextAction = std::function<void(const std::string&)>;
    using TableAction = std::function<void(const Table&)>;
    using TextureAction = std::function<void(std::shared_ptr<const engine::Bitmap>)>;

    static constexpr float SHEET_TIMEOUT_SECONDS = 10.0f;
    static constexpr float ICON_TIMEOUT_SECONDS = 10.0f;
    static constexpr size_t MAX_SHEET_BYTES = 1u << 20;
    // A sheet is a short list; a hostile one must not start thousands of icon downloads.
    static constexpr size_t MAX_ENTRIES = 50;
    static constexpr size_t MAX_PACKAGE_LENGTH = 150;
    static constexpr size_t MAX_LINK_LENGTH = 2048;
    static constexpr const char* SHEET_PATH = "/spreadsheet/ccc";

    bool IsMoregameLoaded() const { return isMoregameLoaded; }
    Norvale::MoregameInfors MoregameInfors;
    std::string AndroidSheetId;
    std::string GridIdSmall = "0";
    bool isCheckCondition = false;
    std::string keyCheck;
    bool IsLoadingGoogleSheet = false;
    bool IsLoadingFullGoogleSheet = false;
    // The spreadsheet service ("https://host"); empty: no sheet is ever requested.
    std::string spreadsheetUrl;
    float sheetTimeoutSeconds = SHEET_TIMEOUT_SECONDS;
    float iconTimeoutSeconds = ICON_TIMEOUT_SECONDS;

    // The live manager, or nullptr.
    static CrossManager* Ins();
    // The home screen's promotion tile under parent, creating the manager on first use.
    static engine::Node* CreateHomeTile(engine::Node* parent);
    static void ResetStatics();

    void Awake() override;

    void LoadGoogleSheet();
    void LoadMoregameFromGoogleSheet();
    void GetTable(const std::string& id, const std::string& gridId, TableAction callBack);
    void LoadWebClient(const std::string& id, const std::string& gridId, TextAction callBack);
    void LoadWebClient3(const std::string& uri, TextAction callBack);
    // Gives the tile the first entry it may show, unless the condition gate is closed.
    void GetGame(MoregameItemUi* ui, bool isFull);
    void UnUseGame(const std::string& package);
    void SetCondition(int value);
    // The icon from the cache file when there is a good one, else downloaded and then cached.
    void DownloadOrCache(const std::string& url, const std::string& fileID, TextureAction action);
    // fileUrl = the cache file of fileID; "file://" + that path when it exists, else url.
    static std::string getCachedWWW(const std::string& url, const std::string& fileID, std::string& fileUrl);

    // The sheet's CSV as rows of fields: "\r" dropped, an empty first field ends the table.
    static Table SplitTable(const std::string& text);
    // The row reader: entries from the rows after the header, then pre-caching of their icons.
    void ReadRows(const Table& rows);
    // The cache file's name for a file id: URL-safe Base64, so it is always one file name.
    static std::string CacheFileName(const std::string& fileID);
    static bool IsWebLink(const std::string& link);
    static bool IsValidPackage(const std::string& package);

  private:
    void LoadCachedIcon(const std::string& url, const std::string& fileUrl, TextureAction action);
    void DownloadIcon(const std::string& url, const std::string& fileUrl, TextureAction action);
    bool isMoregameLoaded = false;
};

}  // namespace Norvale
