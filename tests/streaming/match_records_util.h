#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "search/match_records.h"

namespace kelvo::test_support {

// The records of a list of matches, read back from their JSON.
inline std::vector<nlohmann::json> parsed_records(const search::MatchRecords& matches) {
    std::vector<nlohmann::json> out;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        out.push_back(nlohmann::json::parse(matches.record(i)));
    }
    return out;
}

}  // namespace kelvo::test_support
