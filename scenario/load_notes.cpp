/*
 * Formats the notes left when a scenario file is missing, unreadable or failed to load; the
 * not-found note also lists the places searched for the .csv form.
 */
#include "scenario/load_notes.h"

#include "base/string_format.h"
#include "scenario/resource_opener.h"

std::string VelaNotFoundNote(std::string_view base) {
  const std::string name(base);
  return VelaFormat("%s.csv も %s.bcs も見つかりません（探した場所: %s）", name.c_str(), name.c_str(),
                    DescribeResourcePlaces(name + ".csv").c_str());
}

std::string VelaUnreadableNote(std::string_view file) {
  return VelaFormat("%s は表として読めません（閉じていない引用符）", std::string(file).c_str());
}

std::string VelaFailedNote(std::string_view file) {
  return VelaFormat("%s の読み込みに失敗しました", std::string(file).c_str());
}
