// The viewer that shows topic `context` of `helpFile` for `owner`; it
// returns whether it could be started.
#pragma once

#include <functional>
#include <string>

class TForm;

using THelpViewer = std::function<bool(const std::string& helpFile, int context, TForm* owner)>;
