// Both programs against hostile paths and unbounded inputs, run as the real binaries: devices, FIFOs,
// links, planted temporaries, a full disk, /dev/zero, directories, huge tokens, PNG bombs, signals and
// concurrent writers. Each gives its clear error or its whole output; nothing partial is left, and no
// device, link or foreign file is changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/replace_file.h"
#include "machine/dos.h"
#include "support/fixture_data.h"
#include "support/test_rig.h"

#if defined(MORVANTIS_BINARY) && defined(MORVANTIS_TOOL_BINARY)

namespace morvantis::testing {
namespace {

namespace fs = std::filesystem;

// Runs the real programs as child processes and judges them by exit status, by what they print and
// by the files they leave. A test sets up a Stage, describes a command line as a Launch, and gets
// an Outcome back from run, which joins start and finish. Tests that must act while a program is
// still alive, to send a signal, feed a pipe or race a second run, call start and finish
// themselves. The last test also drives machine::Dos inside the test process.
struct Outcome {
    int status = -1;  // the exit status, or 128 + the signal that ended the program
    std::string out;
    std::string err;
};

// A plain aggregate: Launch{arguments} sets the command line and leaves standard input at
// /dev/null, where a program that reads it meets the end at once, and the file size unlimited.
struct Launch {
    std::vector<std::string> arguments;  // the program first
    std::string input = "/dev/null";     // standard input
    std::uint64_t file_size_limit = 0;   // a full disk after this many bytes; 0: none
};

// Forks and returns the child's pid to the parent, which must pass it to finish to collect the
// status. In the child it sets up the three standard streams and then becomes the program. A
// descriptor given as input_fd or err_fd takes the place of launch.input or of the file at
// err_path. An exec that fails ends the child with 127.
pid_t start(const Launch& launch, const std::string& err_path, int input_fd = -1,
            const std::string& out_path = "/dev/null", int err_fd = -1) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int in = input_fd >= 0 ? input_fd : ::open(launch.input.c_str(), O_RDONLY);
    // The file is created even when err_fd is given, and then stays empty.
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err_fd >= 0 ? err_fd : err, 2);
    // Nothing of the parent's stays open in the program: a pipe's other end would never see its end.
    ::close_range(3, ~0u, 0);
    if (launch.file_size_limit != 0) {
        // The default action of SIGXFSZ would kill the program at its first write past the limit.
        // An ignored signal stays ignored across exec, so the write fails with EFBIG instead and
        // the program has to report it.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{launch.file_size_limit, launch.file_size_limit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The pointers refer to the strings in launch, which stay alive until exec replaces the
    // process. argv needs its closing null pointer, and since execv does not search PATH, the
    // first argument must be a path.
    std::vector<char*> argv;
    for (const std::string& a : launch.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Waits for the program, at most `seconds`: a program that hangs is killed and reported as -1.
int finish(pid_t pid, int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    // With WNOHANG waitpid returns 0 as long as the child runs, so the loop polls every 5 ms and
    // can still watch the deadline.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // The killed child has been collected by now, so no zombie is left. -1 cannot be
            // confused with a real result, since an exit status is 0 to 255 and a signal gives
            // more than 128.
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A program ended by SIGTERM, which is 15, gives 128 + 15 = 143, the number a shell would
    // show.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a program from start to end and collects both its streams. The captured files sit in a
// directory of their own, apart from the stage, so they are not among the files a test looks
// through afterwards. The status stays -1 if no pipe can be made.
Outcome run(const Launch& launch) {
    TempDir scratch;
    Outcome o;
    // Standard error through a pipe, which no file size limit cuts.
    int err_pipe[2];
    if (::pipe(err_pipe) != 0) return o;
    const pid_t pid = start(launch, scratch.file("err"), -1, scratch.file("out"), err_pipe[1]);
    ::close(err_pipe[1]);
    // The pipe is read after the program has ended, so what it writes to standard error has to fit
    // in the pipe's buffer.
    o.status = finish(pid);
    char chunk[4096];
    // read returns 0 once no write end is open, which is why the parent closed its own copy
    // before. Appending by length keeps NUL bytes, which the table test looks for.
    for (ssize_t n; (n = ::read(err_pipe[0], chunk, sizeof chunk)) > 0;) o.err.append(chunk, std::size_t(n));
    ::close(err_pipe[0]);
    o.out = read_text_file(scratch.file("out"));
    return o;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Counts newline characters, so a last line without one is not counted.
int lines_in(const std::string& text) {
    return int(std::count(text.begin(), text.end(), '\n'));
}

// Names left in `directory` that only an unfinished write leaves.
std::vector<std::string> temporaries_in(const fs::path& directory) {
    std::vector<std::string> found;
    // The iterator goes down into subdirectories but does not follow links to directories. It
    // throws if the directory does not exist, so a test creates it first.
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        // A name counts if the programs' own rule for temporaries accepts it or if it contains
        // ".partial", whatever kind of file it is. A planted link of that name is found too.
        if (is_temporary_name(name.c_str()) || contains(name, ".partial")) found.push_back(name);
    }
    return found;
}

// Checks the two ends of a PNG, the signature and the closing IEND chunk. A file cut short lacks
// the second. The chunks between them are not looked at.
bool is_whole_png(const std::string& bytes) {
    // The length 12 has to be given because the text begins with NUL bytes, where a plain C string
    // would end. It is 4 bytes of chunk length, 4 of type and 4 of CRC.
    static const std::string iend("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    // rfind with position 0 can match at the start alone, so it is a prefix test. The size test
    // comes before the subtraction, which would wrap round for a shorter file.
    return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0 && bytes.size() > iend.size() &&
           bytes.compare(bytes.size() - iend.size(), iend.size(), iend) == 0;
}

void write_text(const std::string& path, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a program is started on it. An existing file is overwritten, and NUL bytes in the
    // text are kept.
    std::ofstream(path, std::ios::binary) << text;
}

std::string hex_bytes(const std::string& hex) {
    std::string bytes;
    // Takes two digits at a time, so "7fffffff" gives 4 bytes. An odd digit at the end would be
    // dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// A data directory with the fixture comic, a place for outputs and a few key scripts.
struct Stage {
    // The comic goes into the subdirectory "d", so scripts and outputs lie beside it and not among
    // its data files. The check is an EXPECT because GoogleTest's fatal assertions return from the
    // function, which a constructor does not allow.
    Stage() {
        std::string error;
        fs::create_directory(data.path() / "d");
        EXPECT_TRUE(write_fixture_data(data.file("d"), error)) << error;
        write_text(data.file("title.keys"), "Space\n");
    }
    std::string file(const std::string& name) const { return data.file(name); }
    // Puts the program and the options that every headless run here needs before the caller's own.
    // The list is taken by value, as in tool.
    std::vector<std::string> game(std::vector<std::string> more) const {
        std::vector<std::string> a = {MORVANTIS_BINARY, "--headless", "--data", file("d")};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    // Static, since a kit command needs nothing from the stage but the paths its caller passes in.
    static std::vector<std::string> tool(std::vector<std::string> more) {
        more.insert(more.begin(), MORVANTIS_TOOL_BINARY);
        return more;
    }
    TempDir data;
};

// One row of the table. setup prepares the stage and returns the command to run; check, which may
// be left out, looks at the stage after the run. status must match exactly, while says may stand
// anywhere in the output.
struct Case {
    const char* name;
    std::function<Launch(const Stage&)> setup;
    int status;
    std::string says;  // a part of what the program must say, on standard error or output
    std::function<void(const Stage&, const Outcome&)> check = {};
};

// Each row runs on a stage of its own through the loop at the end. The rows expect 2 for a bad key
// script or option and 1 where an input or output is refused or the time limit is passed. A data
// file or slot that the game cannot open still ends with 0, because the game goes on to its prompt
// and the run ends when the keys are used up.
TEST(HostilePaths, EachReproductionGivesItsClearErrorOrItsWholeOutput) {
    const std::string bomb_32767 = hex_bytes(
        "89504e470d0a1a0a0000000d4948445200007fff00007fff0802000000c690916a0000000849444154789c03000000000148"
        "0689d20000000049454e44ae426082");
    const std::vector<Case> cases = {
        {"a PNG output that is a character device",
         [](const Stage& s) {
             return Launch{s.game({"--keys", s.file("title.keys"), "--screen-png", "/dev/null"})};
         },
         1, "cannot write /dev/null: is a device, not a regular file",
         [](const Stage&, const Outcome&) {
             // A program that renamed a finished temporary over its output would have turned the
             // device into a regular file, which a user with rights on /dev could really do.
             struct stat st {};
             ASSERT_EQ(::stat("/dev/null", &st), 0);
             EXPECT_TRUE(S_ISCHR(st.st_mode));
         }},
        {"a state output that is a FIFO",
         [](const Stage& s) {
             ::mkfifo(s.file("out.json").c_str(), 0644);
             // Opening a FIFO for writing waits until someone reads it, and nobody does here, so a
             // program that simply opened its output would hang.
             return Launch{s.game({"--keys", s.file("title.keys"), "--state-json", s.file("out.json")})};
         },
         1, "out.json: is a FIFO, not a regular file",
         [](const Stage& s, const Outcome&) { EXPECT_TRUE(fs::is_fifo(s.file("out.json"))); }},
        {"outputs that are links: the files they name are replaced, the links kept",
         [](const Stage& s) {
             write_text(s.file("victim.png"), "old");
             write_text(s.file("victim.raw"), "old");
             // This link has a relative target, resolved from the link's own directory, and the
             // next has an absolute one, so both ways of following a link are tried.
             fs::create_symlink("victim.png", s.file("shot.png"));
             fs::create_symlink(s.file("victim.raw"), s.file("shot.raw"));
             return Launch{s.game({"--keys", s.file("title.keys"), "--screen-png", s.file("shot.png"),
                                   "--screen-raw", s.file("shot.raw")})};
         },
         0, "",
         [](const Stage& s, const Outcome&) {
             EXPECT_TRUE(fs::is_symlink(s.file("shot.png")));
             EXPECT_TRUE(fs::is_symlink(s.file("shot.raw")));
             EXPECT_TRUE(is_whole_png(read_text_file(s.file("victim.png"))));
             // 640 x 200 is 128000 bytes, so the three bytes "old" have been replaced by a whole
             // screen.
             EXPECT_EQ(fs::file_size(s.file("victim.raw")), 640u * 200u);
         }},
        {"a link planted where the old fixed temporary was",
         [](const Stage& s) {
             write_text(s.file("victim"), "keep me");
             fs::create_symlink(s.file("victim"), s.file("shot.png.partial"));
             return Launch{s.game({"--keys", s.file("title.keys"), "--screen-png", s.file("shot.png")})};
         },
         0, "",
         [](const Stage& s, const Outcome&) {
             // Opening the planted name for writing would have followed the link and overwritten
             // this file.
             EXPECT_EQ(read_text_file(s.file("victim")), "keep me");
             EXPECT_TRUE(is_whole_png(read_text_file(s.file("shot.png"))));
             EXPECT_TRUE(fs::is_symlink(s.file("shot.png.partial")));
             // The loop counts names with ".partial" as leftovers after this check, so the link
             // planted by the test has to go first.
             fs::remove(s.file("shot.png.partial"));
         }},
        {"a full disk: one line per output with the reason, no file at all",
         [](const Stage& s) {
             fs::create_directory(s.file("out"));
             write_text(s.file("wait.keys"), "Space wait:30\n");
             Launch l{s.game({"--keys", s.file("wait.keys"), "--screen-png", s.file("out/s.png"),
                              "--screen-raw", s.file("out/s.raw"), "--state-json", s.file("out/s.json"),
                              "--speaker-log", s.file("out/s.log"), "--audio-wav", s.file("out/s.wav"),
                              "--frames", s.file("out/frames")})};
             // The PNG signature alone fills these 8 bytes, so each output fails on its first few
             // bytes.
             l.file_size_limit = 8;
             return l;
         },
         1, "cannot write ",
         [](const Stage& s, const Outcome& o) {
             // Six outputs are asked for, five files and the frames directory, so the frames get
             // one line together and not one for each frame that fails.
             EXPECT_EQ(lines_in(o.err), 6) << o.err;
             EXPECT_TRUE(contains(o.err, "s.wav: File too large")) << o.err;
             EXPECT_TRUE(contains(o.err, "0001.png: File too large")) << o.err;
             // The reason has to come in the program's own words, without the PNG library adding a
             // message.
             EXPECT_FALSE(contains(o.err, "libpng")) << o.err;
             std::vector<std::string> left;
             // Directories are passed over, since the frames directory may remain as long as it is
             // empty.
             for (const auto& e : fs::recursive_directory_iterator(s.file("out")))
                 if (!e.is_directory()) left.push_back(e.path().string());
             // The message after << is evaluated only when the check fails, that is when the list
             // has a first element.
             EXPECT_TRUE(left.empty()) << left.front();
         }},
        {"a key script that is /dev/zero",
         [](const Stage& s) {
             // /dev/zero has no end, so reading it whole would use up memory and not return.
             return Launch{s.game({"--keys", "/dev/zero"})};
         },
         2, "cannot read the key script /dev/zero: is a device, not a regular file"},
        {"a key script that is a directory",
         [](const Stage& s) {
             return Launch{s.game({"--keys", s.file("d")})};
         },
         2, "d: is a directory, not a regular file"},
        {"a data file that is a FIFO: the disk-error prompt, and why",
         [](const Stage& s) {
             // The fixture's file must go first, because mkfifo fails when the name exists.
             fs::remove(s.file("d/Palette.dat"));
             ::mkfifo(s.file("d/Palette.dat").c_str(), 0644);
             return Launch{s.game({"--keys", s.file("title.keys"), "--state-json", s.file("s.json")})};
         },
         0, "cannot open data file \"Palette.dat\" in directory",
         [](const Stage& s, const Outcome& o) {
             EXPECT_TRUE(contains(o.err, ": is a FIFO, not a regular file")) << o.err;
             // This end in the state file shows that the game was waiting for a key at the prompt
             // when the script ran out, and was not stuck opening the FIFO.
             EXPECT_TRUE(contains(read_text_file(s.file("s.json")), "\"keys-exhausted\""));
         }},
        {"check says the same of the FIFO",
         [](const Stage& s) {
             fs::remove(s.file("d/music0.bin"));
             ::mkfifo(s.file("d/music0.bin").c_str(), 0644);
             return Launch{Stage::tool({"check", s.file("d")})};
         },
         1,
         "music0.bin: cannot open: is a FIFO, not a regular file; the game waits at the disk-error prompt"},
        {"a data file that is a directory",
         [](const Stage& s) {
             fs::remove(s.file("d/texte5.bin"));
             // Linux lets a directory be opened for reading and fails only at the read, yet the
             // message expected here is that of a failed open.
             fs::create_directory(s.file("d/texte5.bin"));
             return Launch{s.game({"--keys", s.file("title.keys")})};
         },
         0, "cannot open data file \"texte5.bin\" in directory"},
        {"a slot that is a FIFO: the load gives up at the prompt",
         [](const Stage& s) {
             ::mkfifo(s.file("d/qavo3").c_str(), 0644);
             write_text(s.file("load.keys"), "Space c 3 Space Space\n");
             return Launch{s.game({"--keys", s.file("load.keys"), "--state-json", s.file("s.json")})};
         },
         0, "",
         [](const Stage& s, const Outcome&) {
             // The run got to the end of its keys, so the load did not wait for a writer on the
             // FIFO.
             EXPECT_TRUE(contains(read_text_file(s.file("s.json")), "\"keys-exhausted\""));
             EXPECT_TRUE(fs::is_fifo(s.file("d/qavo3")));
         }},
        {"a 10 MB token with NUL and a terminal escape",
         [](const Stage& s) {
             // 10u << 20 is 10485760 letters. The NUL is added as a char, because inside a literal
             // it would end the text.
             write_text(s.file("big.keys"), std::string("\x1b]0;x\x07") + std::string(10u << 20, 'x') + '\0');
             return Launch{s.game({"--keys", s.file("big.keys")})};
         },
         2, "unknown key \"\\x1b]0;x\\x07xxx",
         [](const Stage&, const Outcome& o) {
             // The message quotes the start of the token and then three dots, so its length does
             // not grow with the input. Control characters appear spelled out, as \x1b, and a raw
             // one would act on the user's terminal.
             EXPECT_LT(o.err.size(), 400u);
             EXPECT_TRUE(contains(o.err, "xxx...\"")) << o.err;
             EXPECT_EQ(o.err.find('\x1b'), std::string::npos);
         }},
        {"a kit source with a 10 MB word and a terminal escape",
         [](const Stage& s) {
             write_text(s.file("story.txt"), std::string("\x1b[2J") + std::string(10u << 20, 'w') + "\n");
             return Launch{Stage::tool({"story", "compile", s.file("story.txt"), s.file("str1.dat")})};
         },
         1, "\"\\x1b[2Jwww",
         [](const Stage& s, const Outcome& o) {
             EXPECT_LT(o.err.size(), 400u);
             EXPECT_EQ(o.err.find('\x1b'), std::string::npos);
             // The word is refused before an output file appears, so a failed compile leaves no
             // str1.dat.
             EXPECT_FALSE(fs::exists(s.file("str1.dat")));
         }},
        {"a wait past the run's limit of virtual time",
         [](const Stage& s) {
             // 4294967295 is the largest 32-bit number. Added to the time already passed in 32
             // bits it would wrap to a small value and slip under the limit.
             write_text(s.file("long.keys"), "Space wait:4294967295\n");
             return Launch{s.game({"--keys", s.file("long.keys"), "--audio-wav", s.file("s.wav"),
                                   "--state-json", s.file("s.json")})};
         },
         1, "limit of 1573040 ticks of virtual time (--max-ticks); nothing was written",
         [](const Stage& s, const Outcome&) {
             EXPECT_FALSE(fs::exists(s.file("s.wav")));
             EXPECT_FALSE(fs::exists(s.file("s.json")));
         }},
        {"--max-ticks sets that limit",
         [](const Stage& s) {
             // 100 against 99 puts the wait just over the limit.
             write_text(s.file("wait.keys"), "Space wait:100\n");
             return Launch{s.game({"--keys", s.file("wait.keys"), "--max-ticks", "99"})};
         },
         1, "limit of 99 ticks"},
        {"a recording where no file can be made",
         [](const Stage&) {
             return Launch{{MORVANTIS_BINARY, "--record", "/nonexistent-directory/r.keys"}};
         },
         1, "cannot write /nonexistent-directory/r.keys: No such file or directory",
         [](const Stage&, const Outcome& o) { EXPECT_FALSE(contains(o.err, "window")) << o.err; }},
        {"every kit command given /dev/zero",
         [](const Stage& s) {
             const char* commands[][2] = {{"messages", "compile"},
                                          {"music", "compile"},
                                          {"story", "compile"},
                                          {"palette", "compile"},
                                          {"messages", "decompile"}};
             // These five commands run inside setup, with their own checks, and the one returned
             // below is run by the loop. They share one output name, so a single look at the end
             // shows that none of them made it.
             for (const auto& c : commands) {
                 const Outcome o = run(Launch{Stage::tool({c[0], c[1], "/dev/zero", s.file("out")})});
                 EXPECT_EQ(o.status, 1) << c[0] << " " << c[1];
                 EXPECT_TRUE(contains(o.err, "is a device, not a regular file")) << c[0] << " " << c[1];
             }
             return Launch{Stage::tool({"slot", "show", "/dev/zero"})};
         },
         1, "/dev/zero: cannot read: is a device, not a regular file",
         [](const Stage& s, const Outcome&) { EXPECT_FALSE(fs::exists(s.file("out"))); }},
        {"a slot of 1 GB is refused unread",
         [](const Stage& s) {
             // resize_file needs a file that exists, so an empty one is made first.
             write_text(s.file("d/qavo1"), "");
             fs::resize_file(s.file("d/qavo1"), std::uintmax_t(1) << 30);  // sparse: costs no disk
             return Launch{Stage::tool({"slot", "show", s.file("d/qavo1")})};
         },
         1, "is larger than 340 bytes"},
        {"a story file of 1 GB is refused unread",
         [](const Stage& s) {
             write_text(s.file("huge.dat"), "");
             fs::resize_file(s.file("huge.dat"), std::uintmax_t(1) << 30);
             return Launch{Stage::tool({"story", "check", s.file("huge.dat")})};
         },
         1, "is larger than 8164 bytes"},
        {"a FIFO as a kit source does not hang",
         [](const Stage& s) {
             ::mkfifo(s.file("tune.txt").c_str(), 0644);
             // Opening a FIFO for reading waits for a writer, and there is none.
             return Launch{Stage::tool({"music", "compile", s.file("tune.txt"), s.file("music9.bin")})};
         },
         1, "is a FIFO, not a regular file"},
        {"a kit output that is a device",
         [](const Stage& s) {
             return Launch{Stage::tool({"palette", "decompile", s.file("d/Palette.dat"), "/dev/null"})};
         },
         1, "/dev/null: cannot write: is a device, not a regular file"},
        {"a PNG claiming 32767 x 32767",
         [bomb_32767](const Stage& s) {
             // 32767 x 32767 is 1073676289 pixels, so the size has to be refused from the header,
             // before room is made for the picture.
             write_text(s.file("bomb.png"), bomb_32767);
             return Launch{Stage::tool({"picture", "encode", s.file("bomb.png"), s.file("p.bin")})};
         },
         1, "is 32767 x 32767 pixels; at most 320 x 200 is read"},
        {"a PNG claiming 100000 x 100000 in a bank",
         [bomb_32767](const Stage& s) {
             std::string bomb = bomb_32767;
             // Width and height are 4 bytes each, starting at offset 16: 8 bytes of signature, 4
             // of chunk length and 4 of chunk type come before them. 0x000186a0 is 100000. The
             // chunk's CRC is not worked out again, yet the error expected is the one about the
             // size.
             bomb.replace(16, 8, hex_bytes("000186a0000186a0"));
             write_text(s.file("bomb.png"), bomb);
             return Launch{Stage::tool({"bank", "build", s.file("b.bin"), s.file("bomb.png")})};
         },
         1, "is 100000 x 100000 pixels"},
        {"a PNG chunk claiming 0x7fffffff bytes",
         [bomb_32767](const Stage& s) {
             std::string bomb = bomb_32767;
             // 8 x 8 is within the 320 x 200 that is read, so the size cannot be what the file is
             // refused for.
             bomb.replace(16, 8, hex_bytes("0000000800000008"));
             // The header chunk has 13 bytes of data from offset 16 and a 4-byte CRC at 29, so the
             // next chunk's length stands at 33. 0x7fffffff is 2147483647.
             bomb.replace(33, 4, hex_bytes("7fffffff"));
             write_text(s.file("bomb.png"), bomb);
             return Launch{Stage::tool({"picture", "encode", s.file("bomb.png"), s.file("p.bin")})};
         },
         1, "has a chunk of 2147483647 bytes that runs past the end of the file"},
        {"check with an unknown option",
         [](const Stage& s) {
             return Launch{Stage::tool({"check", s.file("d"), "--bogus"})};
         },
         2, "no option --bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stage for each row lets a row remove or replace its data files without touching
        // the next.
        const Stage stage;
        const Launch launch = c.setup(stage);
        const auto started = std::chrono::steady_clock::now();
        const Outcome o = run(launch);
        // Stricter than the 60 seconds finish allows, so a slow program fails here even if it ends
        // by itself. The time setup takes is not counted.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
        EXPECT_EQ(o.status, c.status) << o.err;
        // Both streams are joined because the kit may report on standard output what the game says
        // on standard error.
        EXPECT_TRUE(contains(o.err + o.out, c.says)) << o.err << o.out;
        EXPECT_EQ(o.err.find('\0'), std::string::npos);
        if (c.check) c.check(stage, o);
        // Runs after the row's own check, so that check can first remove what the test itself
        // planted.
        EXPECT_TRUE(temporaries_in(stage.data.path()).empty());
    }
}

// A run of the game or the kit ended by SIGTERM or SIGINT while its outputs are half-written: it ends
// at once with 128 + the signal, and every output is absent, none of them cut.
TEST(HostilePaths, ASignalMidRunLeavesNoOutputAndExits128PlusTheSignal) {
    for (const int signal_number : {SIGTERM, SIGINT}) {
        for (const bool kit : {false, true}) {
            SCOPED_TRACE(std::string(kit ? "kit" : "game") +
                         (signal_number == SIGTERM ? " SIGTERM" : " SIGINT"));
            const Stage s;
            fs::create_directory(s.file("out"));
            // The wait is below the default limit of 1573040 ticks, so the game is not refused and
            // is still at work when the signal comes.
            write_text(s.file("long.keys"), "Space wait:1500000\n");
            const Launch launch =
                kit ? Launch{Stage::tool({"music", "render", s.file("d/music0.bin"), s.file("out/q.wav"),
                                          "--seconds", "3600"})}
                    : Launch{s.game({"--keys", s.file("long.keys"), "--audio-wav", s.file("out/s.wav"),
                                     "--speaker-log", s.file("out/s.log"), "--state-json",
                                     s.file("out/s.json"), "--frames", s.file("out/frames")})};
            // run would return after the program's end, so the test takes the pid from start and
            // signals it while it works.
            const pid_t pid = start(launch, s.file("err"));
            // Once a temporary is there, the outputs are under way.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (temporaries_in(s.file("out")).empty() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Without a temporary in place the signal would not fall in the middle of a write, and
            // the checks below would prove nothing.
            ASSERT_FALSE(temporaries_in(s.file("out")).empty());
            ::kill(pid, signal_number);
            const auto signalled = std::chrono::steady_clock::now();
            EXPECT_EQ(finish(pid), 128 + signal_number) << read_text_file(s.file("err"));
            // Two seconds are enough to clean up but show that the program did not first finish
            // the long job it was given.
            EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(2));
            EXPECT_TRUE(temporaries_in(s.file("out")).empty());
            // The list holds the outputs of both programs, so the same loop serves the game and
            // the kit.
            for (const char* name : {"s.wav", "s.log", "s.json", "q.wav"})
                EXPECT_FALSE(fs::exists(s.file("out/") + name));
            // Frames already written are whole; the one being written is not there at all.
            if (fs::exists(s.file("out/frames"))) {
                for (const auto& e : fs::directory_iterator(s.file("out/frames"))) {
                    EXPECT_TRUE(is_whole_png(read_text_file(e.path().string()))) << e.path();
                }
            }
        }
    }
}

// Two runs writing the same outputs at once never mix their bytes: every frame and screen is the
// whole of one run's file, the same as a run alone writes.
TEST(HostilePaths, TwoRunsWritingTheSameOutputsAtOnceLeaveWholeFiles) {
    const Stage s;
    std::string walk = "Space";
    // The keys alternate Down and Right, 30 of each, so the run writes many frames in which two
    // writers can collide.
    for (int i = 0; i < 60; ++i) walk += i % 2 ? " Right" : " Down";
    write_text(s.file("walk.keys"), walk + "\n");
    const auto arguments = [&](const std::string& out) {
        return s.game({"--keys", s.file("walk.keys"), "--frames", s.file(out + "/frames"), "--screen-png",
                       s.file(out + "/s.png"), "--state-json", s.file(out + "/s.json")});
    };
    // This run gives the files to compare with, which relies on the same keys giving the same
    // bytes each time.
    ASSERT_EQ(run(Launch{arguments("alone")}).status, 0);
    // In the first round the files are new, and in the later ones both runs replace files that
    // exist. Each run has its own error file because start truncates the one it is given.
    for (int round = 0; round < 3; ++round) {
        const pid_t first = start(Launch{arguments("shared")}, s.file("err1"));
        const pid_t second = start(Launch{arguments("shared")}, s.file("err2"));
        EXPECT_EQ(finish(first), 0) << read_text_file(s.file("err1"));
        EXPECT_EQ(finish(second), 0) << read_text_file(s.file("err2"));
    }
    int frames = 0;
    for (const auto& e : fs::directory_iterator(s.file("alone/frames"))) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(read_text_file(s.file("shared/frames/" + name)), read_text_file(e.path().string())) << name;
        ++frames;
    }
    // Keeps the comparison from passing on a nearly empty directory: one Space and 60 moves are 61
    // keys.
    EXPECT_GT(frames, 60);
    EXPECT_EQ(read_text_file(s.file("shared/s.png")), read_text_file(s.file("alone/s.png")));
    EXPECT_EQ(read_text_file(s.file("shared/s.json")), read_text_file(s.file("alone/s.json")));
    EXPECT_TRUE(temporaries_in(s.data.path()).empty());
}

// "--keys -" is read as the game asks for keys: a program on the other end of a pipe sees the frame of
// each wait before it sends the next line.
TEST(HostilePaths, KeysFromStandardInputAreReadAsTheGameAsksForThem) {
    const Stage s;
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const Launch launch{
        s.game({"--keys", "-", "--frames", s.file("frames"), "--state-json", s.file("s.json")})};
    // The child closes its inherited copy of the write end in start. If it kept one, it would not
    // see the end of its input when the test closes the pipe below.
    const pid_t pid = start(launch, s.file("err"), pipe_ends[0]);
    ::close(pipe_ends[0]);
    // Waits up to 20 seconds for a frame file and returns whether it is there in the end.
    const auto wait_for = [&](const std::string& frame) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(s.file("frames/" + frame)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return fs::exists(s.file("frames/" + frame));
    };
    // The title waits; nothing further happens until a line comes.
    EXPECT_TRUE(wait_for("0001.png"));
    // Gives a game that runs ahead without waiting for keys the time to write a second frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(s.file("frames/0002.png")));
    ASSERT_EQ(::write(pipe_ends[1], "Space\n", 6), 6);
    EXPECT_TRUE(wait_for("0002.png"));
    ASSERT_EQ(::write(pipe_ends[1], "Down Right\n", 11), 11);
    // Down and Right give frames 3 and 4, so the fourth shows that both keys of the line were
    // used.
    EXPECT_TRUE(wait_for("0004.png"));
    ::close(pipe_ends[1]);
    EXPECT_EQ(finish(pid), 0) << read_text_file(s.file("err"));
    // Closing the write end ended the script, and the run finishes as it does at the end of a key
    // file.
    EXPECT_TRUE(contains(read_text_file(s.file("s.json")), "\"keys-exhausted\""));

    // A line that is not a key script ends the run with the line it was on, and writes nothing.
    const Stage bad;
    write_text(bad.file("in.keys"), "Space\nDown\nbogus\n");
    Launch piped{bad.game({"--keys", "-", "--state-json", bad.file("s.json")})};
    piped.input = bad.file("in.keys");
    const Outcome o = run(piped);
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(contains(o.err, "standard input:3:1: unknown key \"bogus\"")) << o.err;
    EXPECT_FALSE(fs::exists(bad.file("s.json")));
}

// What a save killed half-way leaves is removed at the next start and the next save of that slot, and
// check lists it; a temporary that a live save holds stays.
TEST(HostilePaths, TemporariesOfAKilledSaveAreSweptButALiveOneIsKept) {
    const Stage s;
    // The names are those of temporaries for slots qavo3 and qavo5. Nobody holds a lock on the
    // first, so it stands for a save whose writer is gone.
    write_text(s.file("d/.qavo3.tmp-AbC123"), "half a save");
    write_text(s.file("d/.qavo5.tmp-XyZ789"), "a live save");
    const int live = ::open(s.file("d/.qavo5.tmp-XyZ789").c_str(), O_RDONLY);
    // A flock belongs to the open file and not to the process, so Dos meets this lock when it
    // opens the file itself, although both run in this test.
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    const Outcome checked = run(Launch{Stage::tool({"check", s.file("d")})});
    EXPECT_EQ(checked.status, 1);
    EXPECT_TRUE(contains(checked.out, ".qavo3.tmp-AbC123: a temporary file left by")) << checked.out;

    { machine::Dos dos(s.file("d")); }
    // Constructing the Dos above was enough to sweep the leftover; no save was made.
    EXPECT_FALSE(fs::exists(s.file("d/.qavo3.tmp-AbC123")));
    EXPECT_TRUE(fs::exists(s.file("d/.qavo5.tmp-XyZ789")));

    // Once its writer is gone, the next start sweeps it, and a save sweeps any of its slot left since.
    ::close(live);
    machine::Dos dos(s.file("d"));
    // Written after dos was constructed, so the sweep at the start cannot have taken it and the
    // save has to.
    write_text(s.file("d/.qavo5.tmp-Old000"), "another half");
    const int handle = dos.create_replacement("qavo5");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(dos.commit_replacement(handle), 0);
    EXPECT_FALSE(fs::exists(s.file("d/.qavo5.tmp-XyZ789")));
    EXPECT_FALSE(fs::exists(s.file("d/.qavo5.tmp-Old000")));
    // The sweep takes temporaries only, and the slot just saved is in place under its own name.
    EXPECT_TRUE(fs::is_regular_file(s.file("d/qavo5")));
}

}  // namespace
}  // namespace morvantis::testing

#endif
