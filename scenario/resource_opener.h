// Opening resources by logical name ("scenario/_cg.csv"). The scenario
// readers go through this seam, so the stream manager can take over from the
// plain-folder opener without changes here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "storage/stream.h"

struct VelaResourceOpener {
  // An open stream, or an empty reference when the name is not found.
  std::function<ref_ptr<IGStream>(std::string_view name)> open;
  // Where a name is looked for, for the messages of a failed load: the
  // folders or archives, joined with ", ".
  std::function<std::string(std::string_view name)> places;
};

// Replaces the process-wide opener; an empty opener restores the default,
// the stream manager (logical folders mapped onto folders and archives).
void SetResourceOpener(VelaResourceOpener opener);
ref_ptr<IGStream> OpenResource(std::string_view name);
std::string DescribeResourcePlaces(std::string_view name);

// Opens root + "/" + name as a plain file.
VelaResourceOpener MakeFolderOpener(std::string root);
