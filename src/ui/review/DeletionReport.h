#pragma once

#include "platform/FileDeletion.h"

#include <string>

// The log's account of a file that a deletion left in place: " - 未删除：<path>（<reason>）".
std::string LeftInPlaceText(const std::string& path, qv::DeletionOutcome outcome);
