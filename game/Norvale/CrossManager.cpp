/*
 * Feeds promotion tiles from a CSV sheet fetched over the web. Awake schedules the load; the
 * request passes through GetTable, LoadWebClient and LoadWebClient3, and the reply returns through
 * SplitTable into ReadRows, which fills MoregameInfors and starts caching icons. Tiles claim an
 * entry with GetGame and give it back with UnUseGame. Icons come from a cache file or the network,
 * and a download is cached once it has decoded. A failed request is logged and its callback is not
 * called.
 */
#include "Norvale/CrossManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <utility>

#include "Norvale/IconTexture.h"
#include "Norvale/MoregameItemUi.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "platform/NetworkConfig.h"
#include "platform/WebRequest.h"

namespace Norvale {

namespace {

constexpr float SHEET_DELAY_SECONDS = 1.0f;
constexpr const char* HOME_TILE_TEMPLATE = "Norvale/MoregameItemSmall";

engine::Ref<CrossManager> instance;

// Percent-encodes each byte outside letters, digits and - _ . ~ so that a value cannot end its
// query field early: a space (0x20) becomes %20 and & becomes %26. Reading bytes as unsigned char
// keeps those above 127 valid for isalnum and as HEX indexes.
std::string EscapeQueryValue(const std::string& text) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

// Accepts true in any letter case. Everything else, including 1, yes or true with a blank beside
// it, counts as false.
bool IsTrue(const std::string& text) {
    if (text.size() != 4) return false;
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower == "true";
}

// Column 6 as the sheet's integer: optional blanks around an optional sign and digits.
std::optional<int> ParseCondition(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos) return std::nullopt;
    // from_chars takes a minus sign but no plus, so a plus is stepped over here. A lone + leaves
    // begin past end and is refused by the next check.
    if (text[begin] == '+') ++begin;
    if (begin > end) return std::nullopt;
    int value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // The number must fill the whole trimmed text: 12 passes, 12a stops at the a, and a value too
    // large for int sets ec.
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

// Returns at least one field, which lets SplitTable call front() unchecked: an empty line gives
// one empty field, and a,,b gives a, an empty field and b.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

// One live row as an entry; nullopt for a row that cannot be trusted (short, bad number, odd id).
std::optional<MoregameInfor> ReadRow(const std::vector<std::string>& row, std::optional<int>& condition) {
    if (row.size() < 7) return std::nullopt;
    // An empty column 6 leaves condition unset and the row still valid, so ReadRows keeps the gate
    // value it already has; text that is not a number rejects the row.
    condition.reset();
    if (!row[6].empty()) {
        condition = ParseCondition(row[6]);
        if (!condition) return std::nullopt;
    }
    MoregameInfor entry;
    entry.package = row[1];
    entry.smallIconLink = row[2];
    entry.viewSmall = IsTrue(row[3]);
    entry.fullIconLink = row[4];
    entry.viewFull = IsTrue(row[5]);
    if (!CrossManager::IsValidPackage(entry.package)) return std::nullopt;
    for (const std::string* link : {&entry.smallIconLink, &entry.fullIconLink}) {
        // An empty link is allowed, and ReadRows then fetches no icon of that size; a filled one
        // must pass IsWebLink or the whole row is dropped.
        if (!link->empty() && !CrossManager::IsWebLink(*link)) return std::nullopt;
    }
    return entry;
}

}  // namespace

CrossManager* CrossManager::Ins() {
    return instance.Get();
}

void CrossManager::ResetStatics() {
    instance.Reset();
}

engine::Node* CrossManager::CreateHomeTile(engine::Node* parent) {
    engine::Engine& engine = engine::Engine::Get();
    if (!Ins()) engine.CreateNode("CrossManager")->AddComponent<CrossManager>();
    return engine.resources().Instantiate(HOME_TILE_TEMPLATE, parent);
}

void CrossManager::Awake() {
    // The live manager survives scene changes, so a second one destroys its own node and leaves
    // before it replaces instance or schedules another load.
    if (CrossManager* live = Ins(); live && live != this) {
        engine::Engine::Get().Destroy(node);
        return;
    }
    instance = this;
    engine::Engine::Get().DontDestroyOnLoad(node);
    const NetworkConfig& config = NetworkConfig::Current();
    AndroidSheetId = config.sheetId;
    GridIdSmall = config.gridId;
    isCheckCondition = config.checkCondition;
    keyCheck = config.conditionKey;
    spreadsheetUrl = config.spreadsheetUrl;
    IsLoadingGoogleSheet = false;
    IsLoadingFullGoogleSheet = false;
    engine::Engine::Get().scheduler().RunAfter(this, SHEET_DELAY_SECONDS, [this] { LoadGoogleSheet(); });
}

void CrossManager::LoadGoogleSheet() {
    LoadMoregameFromGoogleSheet();
    IsLoadingGoogleSheet = true;
}

void CrossManager::LoadMoregameFromGoogleSheet() {
    // Old entries go before the request is sent, so the list stays empty if the request fails.
    MoregameInfors.Moregames.clear();
    GetTable(AndroidSheetId, GridIdSmall, [this](const Table& rows) { ReadRows(rows); });
}

void CrossManager::GetTable(const std::string& id, const std::string& gridId, TableAction callBack) {
    LoadWebClient(id, gridId,
                  [callBack = std::move(callBack)](const std::string& text) { callBack(SplitTable(text)); });
}

void CrossManager::LoadWebClient(const std::string& id, const std::string& gridId, TextAction callBack) {
    // With no sheet configured the game asks nothing of the network.
    if (spreadsheetUrl.empty() || id.empty()) return;
    LoadWebClient3(spreadsheetUrl + SHEET_PATH + "?key=" + EscapeQueryValue(id) +
                       "&usp=sharing&output=csv&id=KEY&gid=" + EscapeQueryValue(gridId),
                   std::move(callBack));
}

void CrossManager::LoadWebClient3(const std::string& uri, TextAction callBack) {
    if (!IsWebLink(uri)) return;
    WebRequest::Get(this, uri, sheetTimeoutSeconds, MAX_SHEET_BYTES,
                    [callBack = std::move(callBack)](const engine::HttpResponse& response) {
                        if (!response.Ok()) {
                            engine::log::Info("cross promotion sheet: " + WebRequest::ErrorText(response));
                            return;
                        }
                        callBack(response.body);
                    });
}

CrossManager::Table CrossManager::SplitTable(const std::string& text) {
    std::string clean;
    clean.reserve(text.size());
    for (const char c : text) {
        if (c != '\r') clean += c;
    }
    Table rows;
    size_t start = 0;
    // The <= lets an empty text, or one ending in a newline, reach a last empty line, whose empty
    // first field ends the loop without adding a row.
    while (start <= clean.size()) {
        const size_t newline = clean.find('\n', start);
        const size_t end = newline == std::string::npos ? clean.size() : newline;
        std::vector<std::string> fields = SplitFields(clean.substr(start, end - start));
        if (fields.front().empty()) break;
        rows.push_back(std::move(fields));
        if (newline == std::string::npos) break;
        start = newline + 1;
    }
    return rows;
}

void CrossManager::ReadRows(const Table& rows) {
    // Row 0 is the header. MAX_ENTRIES counts accepted entries, so skipped rows do not use up the
    // limit.
    for (size_t i = 1; i < rows.size() && MoregameInfors.Moregames.size() < MAX_ENTRIES; ++i) {
        if (rows[i].empty() || rows[i][0].empty()) continue;
        std::optional<int> condition;
        std::optional<MoregameInfor> entry = ReadRow(rows[i], condition);
        if (!entry) {
            engine::log::Info("cross promotion row skipped: " + std::to_string(i));
            continue;
        }
        // The last filled value wins: rows with 3, empty and 5 leave the gate at 5.
        if (condition) MoregameInfors.valueCondition = *condition;
        MoregameInfors.Moregames.push_back(std::move(*entry));
    }
    // A null action asks for the cache file only. The small_ and full_ prefixes keep a game's two
    // icons in separate files.
    for (const MoregameInfor& entry : MoregameInfors.Moregames) {
        if (entry.viewSmall && !entry.smallIconLink.empty())
            DownloadOrCache(entry.smallIconLink, "small_" + entry.package, nullptr);
        if (entry.viewFull && !entry.fullIconLink.empty())
            DownloadOrCache(entry.fullIconLink, "full_" + entry.package, nullptr);
    }
    isMoregameLoaded = true;
}

// Claims the first entry in sheet order that is not installed, is meant for this size and is
// unused at it. The small and full marks are separate, so one game can fill a tile of each size.
// When nothing qualifies, Init is not called.
void CrossManager::GetGame(MoregameItemUi* ui, bool isFull) {
    if (!ui) return;
    // With the gate on, the saved number must reach valueCondition: for a gate of 5, a saved 4
    // gets nothing and 5 passes. A missing number counts as 0.
    if (isCheckCondition &&
        engine::Engine::Get().settings().GetInt(keyCheck, 0) < MoregameInfors.valueCondition)
        return;
    engine::IHost* host = engine::Engine::Get().platform().host;
    for (MoregameInfor& entry : MoregameInfors.Moregames) {
        if (host && host->IsAppInstalled(entry.package)) continue;
        const bool free =
            isFull ? entry.viewFull && !entry.isUsedFull : entry.viewSmall && !entry.isUsedSmall;
        if (!free) continue;
        (isFull ? entry.isUsedFull : entry.isUsedSmall) = true;
        ui->Init(entry);
        return;
    }
}

void CrossManager::UnUseGame(const std::string& package) {
    for (MoregameInfor& entry : MoregameInfors.Moregames) {
        if (entry.package != package) continue;
        entry.isUsedFull = false;
        entry.isUsedSmall = false;
        return;
    }
}

void CrossManager::SetCondition(int value) {
    if (keyCheck.empty()) return;
    engine::Engine::Get().settings().SetInt(keyCheck, value);
}

std::string CrossManager::getCachedWWW(const std::string& url, const std::string& fileID,
                                       std::string& fileUrl) {
    fileUrl = (engine::Engine::Get().DataDir() / CacheFileName(fileID)).string();
    return engine::files::Exists(fileUrl) ? "file://" + fileUrl : url;
}

void CrossManager::DownloadOrCache(const std::string& url, const std::string& fileID, TextureAction action) {
    std::string fileUrl;
    const std::string source = getCachedWWW(url, fileID, fileUrl);
    if (source == url) {
        DownloadIcon(url, fileUrl, std::move(action));
        return;
    }
    // Pre-caching an icon that is already cached has nothing left to do.
    if (!action) return;
    engine::Engine::Get().scheduler().RunAfter(this, 0.0f, [this, url, fileUrl, action = std::move(action)] {
        LoadCachedIcon(url, fileUrl, action);
    });
}

void CrossManager::LoadCachedIcon(const std::string& url, const std::string& fileUrl, TextureAction action) {
    auto bytes = engine::files::ReadFile(fileUrl, IconTexture::MAX_BYTES);
    // The answer comes while this manager lives (the decode is bound to it).
    IconTexture::Decode(this, bytes ? std::move(*bytes) : std::string(),
                        [this, url, fileUrl, action](std::shared_ptr<const engine::Bitmap> texture) {
                            if (texture) {
                                action(std::move(texture));
                                return;
                            }
                            // A damaged cache file would hide the icon for good: drop it and fetch
                            // the icon again.
                            engine::log::Info("cross promotion icon cache unreadable: " + fileUrl);
                            engine::files::Remove(fileUrl);
                            // Goes straight to the network rather than through DownloadOrCache; if
                            // the new body does not decode either, the attempt ends there instead
                            // of looping.
                            DownloadIcon(url, fileUrl, action);
                        });
}

// action runs only after a successful decode, so a refused link, failed request or bad image
// leaves the caller without an answer. It may be null when only the cache file is wanted.
void CrossManager::DownloadIcon(const std::string& url, const std::string& fileUrl, TextureAction action) {
    if (!IsWebLink(url)) return;
    WebRequest::Get(this, url, iconTimeoutSeconds, IconTexture::MAX_BYTES,
                    [this, fileUrl, action = std::move(action)](const engine::HttpResponse& response) {
                        if (!response.Ok()) {
                            engine::log::Info("cross promotion icon: " + WebRequest::ErrorText(response));
                            return;
                        }
                        // Only what decoded is cached: the cache never holds what cannot be shown.
                        auto body = std::make_shared<const std::string>(response.body);
                        // The callback shares ownership of body, so the bytes outlive response
                        // until they have been written to the cache.
                        IconTexture::Decode(this, *body,
                                            [fileUrl, action, body](std::shared_ptr<const engine::Bitmap> texture) {
                                                if (!texture) {
                                                    engine::log::Info("cross promotion icon is not an image");
                                                    return;
                                                }
                                                if (action) action(texture);
                                                engine::files::AtomicWriteFile(fileUrl, *body);
                                            });
                    });
}

// Three bytes form a 24-bit chunk, cut into four 6-bit indexes; a chunk of n bytes gives n + 1
// characters and = fills the rest. An empty id is encoded as temp: tem gives dGVt and the lone p
// gives cA==, so the file is dGVtcA==.
std::string CrossManager::CacheFileName(const std::string& fileID) {
    static const char* ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    const std::string& bytes = fileID.empty() ? std::string("temp") : fileID;
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t chunk = uint32_t(uint8_t(bytes[i])) << 16;
        if (n > 1) chunk |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (n > 2) chunk |= uint32_t(uint8_t(bytes[i + 2]));
        for (size_t k = 0; k < 4; ++k) out += k <= n ? ALPHABET[(chunk >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// rfind from position 0 tests only the start of the link, and case matters. Blanks and control
// characters are refused anywhere, and an empty link fails the prefix test.
bool CrossManager::IsWebLink(const std::string& link) {
    if (link.size() > MAX_LINK_LENGTH) return false;
    if (link.rfind("http://", 0) != 0 && link.rfind("https://", 0) != 0) return false;
    return std::none_of(link.begin(), link.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

bool CrossManager::IsValidPackage(const std::string& package) {
    if (package.empty() || package.size() > MAX_PACKAGE_LENGTH) return false;
    return std::all_of(package.begin(), package.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-'; });
}

}  // namespace Norvale
