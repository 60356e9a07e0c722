#pragma once
// The structure check a cue file passes before the decoding library sees it.
//
// libsndfile loops for ever on some damaged RIFF files (a LIST chunk that claims four
// gigabytes is enough), and plays the present part of a truncated one as if it were
// whole. Its parsers for the many optional chunks are the risk, not its sample
// decoders, so every chunk is checked here and the library is given a rebuilt file
// that holds only the format and the samples. Decoding the sample formats here would
// duplicate well-tested code for no gain.
#include <optional>
#include <span>
#include <vector>

namespace platform::sound {

// The file to give the library in place of bytes: a RIFF/WAVE or AIFF file rebuilt
// from its format and sample chunks, or a FLAC file as it is. Nothing when the
// container is of another kind, or any chunk reaches past its container (a LIST's
// sub-chunks past the LIST), the format chunk is missing, repeated or follows the
// samples, the samples reach past the file, or the encoding is not one a cue may use.
// A RIFF length of 0 or all ones (left so by writers that stream) means "to the end
// of the file", and so does a data length of all ones in such a file.
std::optional<std::vector<unsigned char>> CheckedCueFile(std::span<const unsigned char> bytes);

}  // namespace platform::sound
