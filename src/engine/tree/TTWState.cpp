/*
 * Maps an engine state to its fixed display text.
 */
#include "engine/tree/TTWState.h"

std::string StateName(TTWState state)
{
    switch (state) {
    case stIdle:
        return "空闲";
    case stLoading:
        return "输入   ";
    case stSaving:
        return "Saving";
    case stAnalyzing:
        return "分析     ";
    case stRefreshing:
        return "好爽快    ";
    case stCounting:
        return "计算    ";
    case stSearching:
        return "开始查找     ";
    }
    // Reached only by a value outside the named states, which the enum's byte can hold.
    return std::string();
}
