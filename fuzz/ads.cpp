// The advert settings (ads.json) as the mediation layer reads them.
#include "FuzzSupport.h"
#include "ads/AdSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ClearDataDir();
    const auto file = fuzz::DataDir() / AdSettings::FILE_NAME;
    fuzz::WriteRaw(file, fuzz::Text(data, size));
    const AdSettings settings = AdSettings::Load(file);
    fuzz::Require(settings.interstitialIntervalSeconds >= 0 && settings.demoVideoSeconds >= 0, "times not negative");
    return 0;
}
