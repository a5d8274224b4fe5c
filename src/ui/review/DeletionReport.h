#pragma once

#include "platform/FileDeletion.h"

#include <string>

// The log's account of a file that a deletion left in place: " - 未删除：<path>（<reason>）", the
// system's own reason after a colon when it refused, and the name the file has now when its own
// was taken meanwhile.
std::string LeftInPlaceText(const std::string& path, const qv::DeletionResult& result);

// The log's account of a file that a stopped deletion had set aside and a refresh put back
// beside its own name, which was taken meanwhile (host path of where it stands now).
std::string PutBackBesideText(const std::string& hostPath);
