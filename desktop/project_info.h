#pragma once
// Brovik's version and its pages on the web: the one place that names them.

#include <string_view>

namespace brovik {

// The version of this build (the project's version in CMake).
std::string_view BrovikVersion();

// The project's home page (Help > Website).
inline constexpr std::string_view kWebsiteUrl = "https://brovik-solitaire.github.io/";
// Where users ask for a feature (Options > Request a feature).
inline constexpr std::string_view kFeatureRequestUrl =
    "https://github.com/brovik-solitaire/brovik/issues/new?labels=feature-request";
// Where users file a bug report, attaching the folder that Submit a bug report writes.
inline constexpr std::string_view kBugReportUrl =
    "https://github.com/brovik-solitaire/brovik/issues/new?labels=bug";
// Where users reach the developers (the about dialog's contact link).
inline constexpr std::string_view kContactUrl =
    "https://github.com/brovik-solitaire/brovik/discussions";

}  // namespace brovik
