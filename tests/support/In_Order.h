// In_Order.h - an assertion on traces: the wanted lines occur in this order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testkit {

// True when `wanted` occurs in `texts` in this order (other lines may lie between).
inline ::testing::AssertionResult inOrder(const std::vector<std::string>& texts, const std::vector<std::string>& wanted) {
    size_t at = 0;
    for (const std::string& w : wanted) {
        while (at < texts.size() && texts[at] != w) ++at;
        if (at == texts.size()) {
            std::string all;
            for (const auto& t : texts) all += "\n  " + t;
            return ::testing::AssertionFailure() << "\"" << w << "\" missing or out of order in:" << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testkit
