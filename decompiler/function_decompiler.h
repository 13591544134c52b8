// Rebuilds every function of the image as a list of statement nodes.
#pragma once

namespace solvi {

class SolviContext;

void DecompileAll(SolviContext& context);

}  // namespace solvi
