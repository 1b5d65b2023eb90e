// The debug window on the desktop: an SDL window of its own with its own
// OpenGL context, drawn with Dear ImGui. Its events reach it through the
// platform's event pump (the window carries a pointer to its handler); the
// game's context is current again after every frame.
#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <utility>

#include "platform/Platform_DebugWindow.h"
#include "platform/Platform_DebugWindowEvents.h"

namespace px {

namespace {

// Both the window's starting size and its minimum size, together with kMinHeight.
constexpr int kMinWidth = 276;

// Puts back the OpenGL context that was current when it was made (the
// game's), so that the game never draws into the debug window.
class SavedContext {
 public:
  // Captures whatever window and context are current at construction (possibly none) and restores
  // exactly those in the destructor, so every return path, early ones included, hands the game's
  // context back.
  SavedContext() : window_(SDL_GL_GetCurrentWindow()), context_(SDL_GL_GetCurrentContext()) {}
  ~SavedContext() { SDL_GL_MakeCurrent(window_, context_); }
  SavedContext(const SavedContext&) = delete;
  SavedContext& operator=(const SavedContext&) = delete;

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
};
// Starting and minimum height of the debug window, in pixels.
constexpr int kMinHeight = 400;

// The questions of the commands that ask for a text.
struct Question {
  // The request sent when the question is answered; it also picks single-line or multi-line input
  // in drawQuestion.
  DebugRequestKind kind;
  const char* title;
  const char* prompt;
};
// Adding and changing a watch ask the same question; only the kind differs, and ChangeWatch also
// carries the row.
constexpr Question kAddWatch{DebugRequestKind::AddWatch, "Provide an expression.",
                             "Please type in the expression"};
constexpr Question kChangeWatch{DebugRequestKind::ChangeWatch, "Provide an expression.",
                                "Please type in the expression"};
constexpr Question kExecute{DebugRequestKind::Execute, "Execute some code.",
                            "Please type in the code"};
constexpr Question kSpeed{DebugRequestKind::SetSpeed, "Changing Game Speed.",
                          "Please provide the new speed"};
constexpr Question kLocals{DebugRequestKind::ShowLocals, "Showing Local Variables.",
                           "Please provide the instance id or object name."};
// The file-name prompts are shown as plain text; the answer is whatever name the user types.
constexpr Question kLoad{DebugRequestKind::LoadWatches, "Load the watch expressions",
                         "File name (Text Files|*.txt|All Files|*.*)"};
constexpr Question kSave{DebugRequestKind::SaveWatches, "Save the watched expressions",
                         "File name (Text Files|*.txt|All Files|*.*)"};
constexpr Question kSaveInfo{DebugRequestKind::SaveInfo, "Save the information",
                             "File name (Text Files|*.txt|All Files|*.*)"};

// Serves both as the runner's debug window and as the event handler that the pump finds through
// the SDL window's data.
class ImGuiDebugWindow final : public DebugWindow, public DebugWindowEvents {
 public:
  ImGuiDebugWindow(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {
    // The pointer is stored as a DebugWindowEvents* because DebugWindowOf casts the stored void*
    // back to that type; with two bases, storing the derived pointer could give the wrong base
    // address.
    SDL_SetWindowData(window_, kDebugWindowDataKey, static_cast<DebugWindowEvents*>(this));
    // A context of its own; every entry point (handleEvent, update, the destructor) makes it
    // current before any ImGui call.
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    // No imgui.ini is read or written.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGui_ImplSDL2_InitForOpenGL(window_, context_);
    // The GL context made by CreateDebugWindow is still current here because that function's
    // SavedContext has not been destroyed yet. The backend needs that context during init.
    ImGui_ImplOpenGL3_Init("#version 130");
  }
  // Teardown runs in reverse order of creation: the ImGui backends with this window's context
  // current, then the handler unregistered, then the GL context, then the window.
  ~ImGuiDebugWindow() override {
    {
      SavedContext keep;
      SDL_GL_MakeCurrent(window_, context_);
      ImGui::SetCurrentContext(imgui_);
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext(imgui_);
    }
    SDL_SetWindowData(window_, kDebugWindowDataKey, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
  }
  ImGuiDebugWindow(const ImGuiDebugWindow&) = delete;
  ImGuiDebugWindow& operator=(const ImGuiDebugWindow&) = delete;

  // Runs from the platform's event pump, outside update, so the ImGui context has to be selected
  // here too.
  void handleEvent(const SDL_Event& e) override {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
      // A closed window takes no more commands: a paused game then ends as
      // with Stop, a running one goes on without the window.
      open_ = false;
      // The window is only hidden; it and its context live until the destructor, and update draws
      // nothing from now on.
      SDL_HideWindow(window_);
      return;
    }
    ImGui::SetCurrentContext(imgui_);
    // The backend queues the event; ImGui sees it at the next NewFrame in update.
    ImGui_ImplSDL2_ProcessEvent(&e);
  }

  // One full ImGui frame per call: the requests that the user's clicks and keys produce during
  // draw are queued for takeRequests. The clear colour is a light grey behind the light style.
  void update(const DebugWindowView& view) override {
    if (!open_) return;
    SavedContext keep;
    SDL_GL_MakeCurrent(window_, context_);
    ImGui::SetCurrentContext(imgui_);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    draw(view);
    ImGui::Render();
    int w = 0, h = 0;
    // The drawable size, not the window size, is used for the viewport, so high-density displays
    // are covered.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.94f, 0.94f, 0.94f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window_);
  }

  // Hands over the queued requests in the order they were made and leaves the queue empty; a
  // second call with no frame in between returns nothing.
  std::vector<DebugRequest> takeRequests() override { return std::exchange(requests_, {}); }
  bool open() const override { return open_; }

 private:
  // The only place requests are queued; row and text default to 0 and empty for commands that need
  // neither.
  void request(DebugRequestKind kind, std::size_t row = 0, std::string text = {}) {
    requests_.push_back({kind, row, std::move(text)});
  }

  // Only records the question. The popup opens later in drawQuestion, because ImGui matches
  // OpenPopup to BeginPopupModal by the ID stack. ask is reached from menus, shortcuts and info
  // windows, whose ID stacks differ. A second ask before the answer replaces the first question.
  void ask(const Question& q, std::string initial, std::size_t row = 0) {
    question_ = &q;
    answer_ = std::move(initial);
    questionRow_ = row;
    openQuestion_ = true;
  }

  // The shortcut strings are display text only; the keys themselves are handled in shortcuts().
  // Step shares Run's flag, and Restart shares Stop's.
  void drawMenus(const DebugWindowView& view) {
    if (!ImGui::BeginMenuBar()) return;
    if (ImGui::BeginMenu("Run")) {
      if (ImGui::MenuItem("Run", "Ctrl+Alt+R", false, view.canRun)) request(DebugRequestKind::Run);
      if (ImGui::MenuItem("Pause", "Ctrl+Alt+P", false, view.canPause))
        request(DebugRequestKind::Pause);
      if (ImGui::MenuItem("Step", "Ctrl+Alt+S", false, view.canRun))
        request(DebugRequestKind::Step);
      ImGui::Separator();
      if (ImGui::MenuItem("Restart", "Ctrl+Alt+N", false, view.canStop))
        request(DebugRequestKind::Restart);
      if (ImGui::MenuItem("Stop", "Alt+F4", false, view.canStop)) request(DebugRequestKind::Stop);
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Watch")) {
      if (ImGui::MenuItem("Add", "Ctrl+A")) ask(kAddWatch, {});
      if (ImGui::MenuItem("Change", "Ctrl+H")) changeSelected(view);
      // selected_ may be the index of the empty last row, which equals the watch count.
      if (ImGui::MenuItem("Delete", "Del")) request(DebugRequestKind::DeleteWatch, selected_);
      if (ImGui::MenuItem("Clear", "Ctrl+C")) request(DebugRequestKind::ClearWatches);
      ImGui::Separator();
      if (ImGui::MenuItem("Load ...", "Ctrl+L")) ask(kLoad, {});
      if (ImGui::MenuItem("Save ...", "Ctrl+S")) ask(kSave, {});
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Tools")) {
      if (ImGui::MenuItem("Execute Code ...", "Ctrl+E")) ask(kExecute, view.lastCode);
      if (ImGui::MenuItem("Set Speed ...")) ask(kSpeed, std::to_string(view.roomSpeed));
      ImGui::Separator();
      if (ImGui::MenuItem("Show Global Variables")) request(DebugRequestKind::ShowGlobals);
      if (ImGui::MenuItem("Show Instances")) request(DebugRequestKind::ShowInstances);
      if (ImGui::MenuItem("Show Local Variables")) ask(kLocals, {});
      if (ImGui::MenuItem("Show Messages")) request(DebugRequestKind::ShowMessages);
      ImGui::EndMenu();
    }
    ImGui::EndMenuBar();
  }

  // Falls back to adding when the selection is the empty row or lies past the end after watches
  // were removed. Example: with 2 watches, selected_ 2 asks Add; selected_ 0 asks Change for row
  // 0, prefilled with its expression.
  void changeSelected(const DebugWindowView& view) {
    if (selected_ >= view.watches.size())
      ask(kAddWatch, {});
    else
      ask(kChangeWatch, view.watches[selected_].first, selected_);
  }

  // The tooltip also shows over a disabled button. SameLine keeps the buttons in one row until
  // drawToolBar's NewLine.
  void button(const char* label, const char* hint, bool enabled, DebugRequestKind kind) {
    ImGui::BeginDisabled(!enabled);
    if (ImGui::Button(label)) request(kind);
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", hint);
    ImGui::EndDisabled();
    ImGui::SameLine();
  }

  void drawToolBar(const DebugWindowView& view) {
    button("Run", "Run or resume the game", view.canRun, DebugRequestKind::Run);
    button("Pause", "Pause the game", view.canPause, DebugRequestKind::Pause);
    button("Step", "Take a single step", view.canRun, DebugRequestKind::Step);
    button("Restart", "Restart the game", view.canStop, DebugRequestKind::Restart);
    button("Stop", "End the game", view.canStop, DebugRequestKind::Stop);
    ImGui::NewLine();
  }

  // height is what remains for the grid; the header row stays frozen while the rows scroll.
  void drawWatches(const DebugWindowView& view, float height) {
    const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_Resizable |
                                  ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg;
    if (!ImGui::BeginTable("WatchGrid", 2, flags, ImVec2(0, height))) return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Expression");
    ImGui::TableSetupColumn("Value");
    ImGui::TableHeadersRow();
    // One row per watch and always the empty row at the end.
    for (std::size_t row = 0; row <= view.watches.size(); ++row) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      // Rows get their own IDs because two watches may have the same expression, and their labels
      // would otherwise collide.
      ImGui::PushID(static_cast<int>(row));
      const bool empty = row == view.watches.size();
      // The "##" label gives the empty row an ID but no visible text. A click selects the row
      // across both columns, and a left double-click opens Change (or Add for the empty row).
      if (ImGui::Selectable(
              empty ? "##empty" : view.watches[row].first.c_str(), selected_ == row,
              ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
        selected_ = row;
        if (ImGui::IsMouseDoubleClicked(0)) changeSelected(view);
      }
      ImGui::PopID();
      ImGui::TableSetColumnIndex(1);
      if (!empty) ImGui::TextUnformatted(view.watches[row].second.c_str());
    }
    ImGui::EndTable();
  }

  void drawStatus(const DebugWindowView& view) {
    // One fixed column offset per status text; the three widths match the three status strings.
    const float widths[] = {60, 60, 200};
    float x = ImGui::GetCursorPosX();
    for (std::size_t i = 0; i < view.status.size(); ++i) {
      ImGui::SetCursorPosX(x);
      ImGui::TextUnformatted(view.status[i].c_str());
      ImGui::SameLine();
      x += widths[i];
    }
    ImGui::NewLine();
  }

  // Shows the pending question as a modal. Its answer is sent with questionRow_: the watch row for
  // ChangeWatch, the information window for SaveInfo, 0 for the others.
  void drawQuestion() {
    if (openQuestion_) {
      ImGui::OpenPopup("Question");
      openQuestion_ = false;
    }
    if (!question_ ||
        !ImGui::BeginPopupModal("Question", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
      return;
    }
    ImGui::TextUnformatted(question_->title);
    ImGui::TextUnformatted(question_->prompt);
    // For Execute, Enter inserts a line break, so only OK submits; the comma expression drops the
    // multi-line field's return value. Single-line answers also submit on Enter.
    const bool multiline = question_->kind == DebugRequestKind::Execute;
    bool done = multiline
                    ? (ImGui::InputTextMultiline("##answer", &answer_, ImVec2(240, 120)), false)
                    : ImGui::InputText("##answer", &answer_, ImGuiInputTextFlags_EnterReturnsTrue);
    done |= ImGui::Button("OK");
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel");
    if (done) request(question_->kind, questionRow_, answer_);
    if (done || cancel) {
      // Clearing question_ lets shortcuts work again, since they are suppressed while a question
      // is pending.
      question_ = nullptr;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }

  // Each information text gets its own ImGui window inside the debug SDL window, sized 300 by 240
  // the first time it appears.
  void drawInfos(const DebugWindowView& view) {
    for (std::size_t i = 0; i < view.infos.size(); ++i) {
      const DebugWindowView::Info& info = view.infos[i];
      bool keep = true;
      ImGui::SetNextWindowSize(ImVec2(300, 240), ImGuiCond_FirstUseEver);
      // The caption is shown, while "##info" and the index keep the windows apart when captions
      // repeat.
      const std::string title = info.caption + "##info" + std::to_string(i);
      if (ImGui::Begin(title.c_str(), &keep)) {
        if (ImGui::Button("Save the information")) ask(kSaveInfo, {}, i);
        ImGui::BeginChild("InfoMemo");
        ImGui::TextUnformatted(info.text.c_str());
        ImGui::EndChild();
      }
      ImGui::End();
      // Closing only sends HideInfo with the window's index; the window comes back next frame
      // unless the runner drops it from the view.
      if (!keep) request(DebugRequestKind::HideInfo, i);
    }
  }

  // The commands' shortcuts, while no text is being typed.
  void shortcuts(const DebugWindowView& view) {
    const ImGuiIO& io = ImGui::GetIO();
    // A pending question also blocks shortcuts, so typing an answer into an unfocused field cannot
    // fire commands.
    if (io.WantTextInput || question_) return;
    // false turns off key repeat: holding a key fires once.
    const auto pressed = [](SDL_Scancode key) { return ImGui::IsKeyPressed(key, false); };
    using K = DebugRequestKind;
    // Ctrl+Alt is checked before Ctrl alone, so Ctrl+Alt+S is Step and only Ctrl+S is Save.
    if (io.KeyCtrl && io.KeyAlt) {
      if (pressed(SDL_SCANCODE_R) && view.canRun) request(K::Run);
      if (pressed(SDL_SCANCODE_P) && view.canPause) request(K::Pause);
      if (pressed(SDL_SCANCODE_S) && view.canRun) request(K::Step);
      if (pressed(SDL_SCANCODE_N) && view.canStop) request(K::Restart);
    } else if (io.KeyCtrl) {
      if (pressed(SDL_SCANCODE_A)) ask(kAddWatch, {});
      if (pressed(SDL_SCANCODE_H)) changeSelected(view);
      if (pressed(SDL_SCANCODE_C)) request(K::ClearWatches);
      if (pressed(SDL_SCANCODE_L)) ask(kLoad, {});
      if (pressed(SDL_SCANCODE_S)) ask(kSave, {});
      if (pressed(SDL_SCANCODE_E)) ask(kExecute, view.lastCode);
    } else if (pressed(SDL_SCANCODE_DELETE)) {
      request(K::DeleteWatch, selected_);
    }
  }

  // Order matters. Shortcuts come first so their questions open this frame. The main window fills
  // the whole SDL window. The grid takes the height left above one status line. The question is
  // drawn inside the main window, where its popup was opened. Info windows follow as separate
  // windows.
  void draw(const DebugWindowView& view) {
    shortcuts(view);
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_MenuBar |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("Debug Information", nullptr, flags);
    drawMenus(view);
    drawToolBar(view);
    const float statusHeight = ImGui::GetFrameHeightWithSpacing();
    drawWatches(view, ImGui::GetContentRegionAvail().y - statusHeight);
    drawStatus(view);
    drawQuestion();
    ImGui::End();
    drawInfos(view);
  }

  SDL_Window* window_;
  SDL_GLContext context_;
  ImGuiContext* imgui_ = nullptr;
  std::vector<DebugRequest> requests_;
  bool open_ = true;
  // Index of the selected grid row; it can be the empty row.
  std::size_t selected_ = 0;
  // Points at one of the static questions while one is pending; null otherwise.
  const Question* question_ = nullptr;
  std::string answer_;
  std::size_t questionRow_ = 0;
  // Set by ask, consumed by drawQuestion on the next draw.
  bool openQuestion_ = false;
};

}  // namespace

// Reads the window ID from the event types that carry one. Every other type, including SDL_QUIT
// and user events such as injected keys, gives null.
DebugWindowEvents* DebugWindowOf(const SDL_Event& e) {
  Uint32 id = 0;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      id = e.window.windowID;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      id = e.key.windowID;
      break;
    case SDL_TEXTINPUT:
      id = e.text.windowID;
      break;
    case SDL_TEXTEDITING:
      id = e.edit.windowID;
      break;
    case SDL_MOUSEMOTION:
      id = e.motion.windowID;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      id = e.button.windowID;
      break;
    case SDL_MOUSEWHEEL:
      id = e.wheel.windowID;
      break;
    default:
      return nullptr;
  }
  // ID 0 means the event has no window, for example mouse events with no focused window.
  SDL_Window* window = id ? SDL_GetWindowFromID(id) : nullptr;
  if (!window) return nullptr;
  // Windows that never stored a handler under the key, such as the game window, give null.
  return static_cast<DebugWindowEvents*>(SDL_GetWindowData(window, kDebugWindowDataKey));
}

// Without an initialised video subsystem there is nothing to draw on, so the null window is
// returned there as well.
std::unique_ptr<DebugWindow> CreateDebugWindow(bool headless) {
  if (headless || SDL_WasInit(SDL_INIT_VIDEO) == 0) return MakeNullDebugWindow();
  SavedContext keep;
  // The attributes are set before the window and context are created, because SDL applies them at
  // context creation.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window =
      SDL_CreateWindow("Debug Information", 10, 10, kMinWidth, kMinHeight,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALWAYS_ON_TOP);
  if (!window) return MakeNullDebugWindow();
  SDL_SetWindowMinimumSize(window, kMinWidth, kMinHeight);
  // Creating the context makes it current; keep puts the game's context back on every return
  // below.
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    SDL_DestroyWindow(window);
    return MakeNullDebugWindow();
  }
  // The game's loop keeps the pace: presenting this window never waits for
  // the screen.
  SDL_GL_SetSwapInterval(0);
  return std::make_unique<ImGuiDebugWindow>(window, context);
}

}  // namespace px
