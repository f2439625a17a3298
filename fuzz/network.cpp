// The network configuration (network.json) as the web services read it on first use.
#include "FuzzSupport.h"
#include "platform/NetworkConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ClearDataDir();
    const auto file = fuzz::DataDir() / NetworkConfig::FILE_NAME;
    fuzz::WriteRaw(file, fuzz::Text(data, size));
    const NetworkConfig config = NetworkConfig::Load(file);
    for (const std::string* url : {&config.spreadsheetUrl, &config.storeUrl, &config.geolocationUrl}) {
        fuzz::Require(url->empty() || url->rfind("http://", 0) == 0 || url->rfind("https://", 0) == 0,
                      "addresses are plain http(s)");
    }
    return 0;
}
