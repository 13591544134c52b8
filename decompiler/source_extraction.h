// Writes one source file per source-file name recorded in the image.
#pragma once

namespace solvi {

class SolviContext;

void ExtractSources(SolviContext& context);

}  // namespace solvi
