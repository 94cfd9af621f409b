// vela-sound-play: plays a piece of music and a sound effect through the
// game's application and its sound module, as the game does: for authors to
// hear their files, and for the test that records the output with SDL's disk
// audio driver.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/app/app.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/counter.h"
#include "framework/module_api/sound.h"
#include "game/program_classes.h"
#include "storage/stream_mng.h"

namespace {

void Usage(std::FILE* out) {
  std::fputs(
      "Usage: vela-sound-play [OPTION]...\n"
      "Play a piece of music and a sound effect (WAV or Ogg Vorbis files) through\n"
      "the game's sound module, in a window of the game's application.\n"
      "\n"
      "  -m, --music FILE        the music, from its start\n"
      "  -l, --loop              loop the music\n"
      "  -e, --effect FILE       the sound effect\n"
      "  -a, --effect-at MS      when the effect starts (default 0)\n"
      "  -t, --length MS         how long to play (default 3000); then the music stops\n"
      "  -d, --module-folder DIR the engine modules (default: module/ beside the program)\n"
      "  -h, --help              display this help and exit\n"
      "\n"
      "Exit status: 0 when everything played, 1 when there is no sound output or a\n"
      "file could not be played, 2 on a usage error.\n",
      out);
}

// Settings from the command line. An empty music or effect path means that part is not played.
// effect_at and length are compared with the VelaTimeCounter reading in Main.
struct Options {
  std::string music, effect, module_folder;
  bool loop = false;
  int effect_at = 0;
  int length = 3000;
};

// The logical name of a file on disk: its folder becomes the logical folder.
std::string Mapped(const std::string& logical, const std::string& file) {
  // The path is made absolute so its folder can be registered under the logical name. For example,
  // "sfx/boom.wav" with "se" points the logical folder "se" at the absolute sfx folder and returns
  // "se/boom.wav". A second call with the same logical name would re-point that folder.
  std::filesystem::path path = std::filesystem::absolute(file);
  VelaGetStreamMng()->SetFolder(logical, path.parent_path().string());
  return logical + "/" + path.filename().string();
}

class SoundPlayApp : public VelaApp {
 public:
  explicit SoundPlayApp(const Options& options) : options_(options) {}
  int ExitCode() const { return exit_code_; }

  // Needs both the music and the sound-effect singletons, otherwise it exits with 1. The music
  // starts before the loop. The effect is played once, on the first frame whose timer reading has
  // reached effect_at. Step runs frames until length has passed.
  void Main() override {
    ref_ptr<IGMusicMng> music = VelaGetSingleton<IGMusicMng>(vela_id::kMusicMng);
    ref_ptr<IGSeMng> effects = VelaGetSingleton<IGSeMng>(vela_id::kSeMng);
    if (!music || !effects) {
      std::fputs("vela-sound-play: no sound output\n", stderr);
      exit_code_ = 1;
      return;
    }
    // A failed music play only sets the exit code, so the loop still runs and the effect is still
    // tried.
    if (!options_.music.empty() && Failed(music->Play(Mapped("music", options_.music).c_str(), options_.loop, 0, 0, 0)))
      exit_code_ = 1;
    // The empty string stands both for no effect given and for an effect already started.
    std::string effect = options_.effect.empty() ? "" : Mapped("se", options_.effect);
    VelaTimeCounter timer;
    while (timer.Get() < options_.length) {
      // If effect_at is not below length, the loop ends before this is true, so the effect is
      // silently never played.
      if (!effect.empty() && timer.Get() >= options_.effect_at) {
        if (Failed(effects->Play(effect.c_str(), 0, nullptr))) exit_code_ = 1;
        // Clearing the name keeps later frames from starting the effect again.
        effect.clear();
      }
      Step();
    }
    // One more Step runs a frame after the stop request, before Main returns to Run.
    music->Stop(0);
    Step();
  }

 private:
  Options options_;
  int exit_code_ = 0;
};

// 0: go on; otherwise the exit code (-1: exit 0 at once).
int ParseArguments(int argc, char** argv, Options* options) {
  // The long names give the same values as the short letters in "m:le:a:t:d:h", so one switch
  // handles both forms.
  static const option kOptions[] = {
      {"music", required_argument, nullptr, 'm'},  {"loop", no_argument, nullptr, 'l'},
      {"effect", required_argument, nullptr, 'e'}, {"effect-at", required_argument, nullptr, 'a'},
      {"length", required_argument, nullptr, 't'}, {"module-folder", required_argument, nullptr, 'd'},
      {"help", no_argument, nullptr, 'h'},         {nullptr, 0, nullptr, 0}};
  int choice;
  while ((choice = getopt_long(argc, argv, "m:le:a:t:d:h", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'm':
        options->music = optarg;
        break;
      case 'l':
        options->loop = true;
        break;
      case 'e':
        options->effect = optarg;
        break;
      case 'a':
        // atoi gives 0 for text that is not a number, with no usage error, so "-a x" starts the
        // effect at once.
        options->effect_at = std::atoi(optarg);
        break;
      case 't':
        options->length = std::atoi(optarg);
        break;
      case 'd':
        options->module_folder = optarg;
        break;
      case 'h':
        Usage(stdout);
        return -1;
      default:
        Usage(stderr);
        return 2;
    }
  }
  // Positional arguments are not accepted.
  if (optind < argc) {
    Usage(stderr);
    return 2;
  }
  // The default sits beside the program. argv[0] "bin/vela-sound-play" gives "bin/module". A bare
  // program name has an empty parent, which gives "module" relative to the working folder.
  if (options->module_folder.empty())
    options->module_folder = (std::filesystem::path(argv[0]).parent_path() / "module").string();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // A return of -1 (help shown) becomes exit status 0, and any positive code is returned as is.
  if (int code = ParseArguments(argc, argv, &options)) return code < 0 ? 0 : code;
  // The scope stays alive to the end of main, so the program classes stay registered while the app
  // runs.
  VelaInterfaceMngScope manager(VelaRegisterProgramClasses);
  VelaAppDescription description;
  description.title = "vela-sound-play";
  // The folder is passed with a trailing slash.
  description.module_folder = options.module_folder + "/";
  ref_ptr<SoundPlayApp> app(new SoundPlayApp(options));
  app->SetDescription(&description, nullptr);
  app->Run();
  // The code Main left behind, read after Run has returned.
  return app->ExitCode();
}
