/*
 * Fills the fixed dictionary from ZONELET_VERSION and ZONELET_BUILD_DATE, each stored as a Value.
 */
#include "platform/BundleInfo.h"

namespace platform {

StaticBundleInfo StaticBundleInfo::program() {
    return StaticBundleInfo({{"CFBundleShortVersionString", Value(ZONELET_VERSION)},
                             {"ZoneletBuildDate", Value(ZONELET_BUILD_DATE)}});
}

}  // namespace platform
