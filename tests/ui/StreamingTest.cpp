// The layout reader: what it builds from a stored layout, and how it reports what it cannot.

#include "tests/ui/UiTesting.h"

#include "ui/Button.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/RadioButton.h"
#include "ui/Streaming.h"

#include <gtest/gtest.h>

#include <memory>

using arsenal::ui::LayoutError;
using arsenal::ui::PropertyValue;

namespace {

// A non-visual component with a reference, as the datasets and data sources are.
class TLinkComponent : public TComponent {
public:
    using TComponent::TComponent;
    // Set from the layout through the setter registered below; the component does not own what it
    // points to.
    TComponent* Target = nullptr;
    int Tag = 0;
};

// The initialiser registers the class before main starts the tests, so layouts can name it; the
// bool exists only to make the call run.
const bool linkRegistered = [] {
    // The three parts are a factory, a property setter and the list of properties holding
    // references. The setter returns false for a name it does not know, which lets the reader
    // report it. Target is listed as a reference because the component it names may come later in
    // the layout.
    arsenal::ui::RegisterComponentClass(
        QStringLiteral("TLinkComponent"), [](TComponent* owner) { return new TLinkComponent(owner); },
        [](TComponent* c, const QString& property, const PropertyValue& value) {
            auto* link = dynamic_cast<TLinkComponent*>(c);
            if (property == QLatin1String("Target")) {
                link->Target = value.AsReference();
                return true;
            }
            if (property == QLatin1String("Tag")) {
                link->Tag = value.AsInteger();
                return true;
            }
            return false;
        },
        {QStringLiteral("Target")});
    return true;
}();

// Takes ownership of `form` before reading, so a load that throws also deletes it. A caller's own
// pointer is valid only while the returned one lives, and must not be used after an exception.
std::unique_ptr<TTestForm> Load(const std::string& text, TTestForm* form = nullptr) {
    std::unique_ptr<TTestForm> owned(form ? form : new TTestForm);
    LayoutFile file(text);
    owned->LoadLayout(file.Path(), "TTestForm");
    return owned;
}

} // namespace

TEST(Streaming, BuildsComponentsInOrderWithTheirProperties) {
    // In the caption a doubled quote stands for one quote and #33 for the character with that
    // code, so the stored text reads Окно 'тест'!
    auto form = Load(R"(object Probe: TTestForm
  Left = 10
  Top = 20
  Width = 300
  Height = 200
  Caption = 'Окно ''тест'''#33
  object Box: TGroupBox
    Left = 8
    Top = 9
    Width = 150
    Height = 100
    Caption = 'Рамка'
    TabOrder = 0
    object Inner: TButton
      Left = 5
      Top = 6
      Width = 70
      Height = 25
      Caption = 'Первая' + ' кнопка'
      Enabled = False
      Font.Height = -16
      Font.Name = 'Times New Roman'
      Font.Style = [fsBold]
      Font.Charset = RUSSIAN_CHARSET
      ParentFont = False
      TabOrder = 0
    end
  end
  object Text: TLabel
    Left = 160
    Top = 4
    Width = 3
    Height = 13
    Visible = False
  end
end
)");
    EXPECT_EQ(form->Name(), "Probe");
    EXPECT_EQ(form->Caption(), QStringLiteral("Окно 'тест'!"));
    // The form lists nested components along with its direct ones, in the order of the file: Inner
    // comes straight after Box and before Text, although its parent is Box.
    ASSERT_EQ(form->ComponentCount(), 3);
    EXPECT_EQ(form->Components(0)->Name(), "Box");
    EXPECT_EQ(form->Components(1)->Name(), "Inner");
    EXPECT_EQ(form->Components(2)->Name(), "Text");

    auto* box = form->FindComponent<TGroupBox>("Box");
    auto* inner = form->FindComponent<TButton>("Inner");
    auto* text = form->FindComponent<TLabel>("Text");
    ASSERT_TRUE(box && inner && text);
    EXPECT_EQ(inner->Parent(), box);
    EXPECT_EQ(inner->Widget()->parentWidget(), box->Widget());
    EXPECT_EQ(inner->Widget()->objectName(), QStringLiteral("Inner"));
    EXPECT_EQ(inner->Widget()->geometry(), QRect(5, 6, 70, 25));
    EXPECT_EQ(inner->Caption(), QStringLiteral("Первая кнопка"));
    EXPECT_FALSE(inner->Enabled());
    // The stored height of -16 becomes a size of 16 pixels, fsBold the true flag, and
    // RUSSIAN_CHARSET the number 204.
    EXPECT_EQ(inner->Font(), (TFont{QStringLiteral("Times New Roman"), 16, true, 204}));
    EXPECT_EQ(inner->Widget()->font().pixelSize(), 16);
    EXPECT_TRUE(inner->Widget()->font().bold());
    EXPECT_EQ(text->Font(), TFont()); // the window's font
    EXPECT_FALSE(text->Visible());
    // A label takes no part in the tab order, which is reported as -1.
    EXPECT_EQ(text->TabOrder(), -1);
    EXPECT_EQ(form->Width(), 300);
    EXPECT_EQ(form->Height(), 200);
}

TEST(Streaming, FiresNoEventWhileLoadingAndBindsHandlersByName) {
    // The form is made before the load because the layout can bind only handlers that are already
    // registered. Load then takes ownership of it.
    auto* form = new TTestForm;
    int clicks = 0;
    form->RegisterHandler("ChoiceClick", [&](TObject*) { ++clicks; });
    // The handler is bound before Checked: still nothing may run while the layout is read.
    auto owned = Load(R"(object Probe: TTestForm
  object Choice: TRadioButton
    OnClick = ChoiceClick
    Checked = True
  end
  object Other: TRadioButton
    Top = 30
    OnClick = ChoiceClick
  end
end
)",
                      form);
    EXPECT_EQ(clicks, 0);
    auto* choice = form->FindComponent<TRadioButton>("Choice");
    auto* other = form->FindComponent<TRadioButton>("Other");
    ASSERT_TRUE(choice && other);
    EXPECT_TRUE(choice->Checked());
    // Both buttons share the handler, so a count of exactly 1 also shows that unchecking Choice
    // fires nothing.
    other->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(choice->Checked());
}

TEST(Streaming, ResolvesReferencesOnceEveryComponentExists) {
    // Early names Late before Late has been built, so the reference can be set only after the
    // whole layout is read.
    auto first = Load(R"(object Shared: TTestForm
  object Early: TLinkComponent
    Left = 100
    Top = 200
    Target = Late
  end
  object Late: TLinkComponent
    Tag = 7
  end
end
)");
    auto* early = first->FindComponent<TLinkComponent>("Early");
    auto* late = first->FindComponent<TLinkComponent>("Late");
    ASSERT_TRUE(early && late);
    EXPECT_EQ(early->Target, late);
    EXPECT_EQ(late->Tag, 7);

    // Another window names it through the form that owns it.
    auto second = Load(R"(object Other: TTestForm
  object Remote: TLinkComponent
    Target = Shared.Late
  end
end
)");
    // The name is looked up by form, then by component, so `first` has to be still alive while the
    // second layout loads.
    EXPECT_EQ(second->FindComponent<TLinkComponent>("Remote")->Target, late);
}

TEST(Streaming, AppliesTheStoredTabOrderAfterAllSiblingsExist) {
    // A asks for position 2 when it is still the only button. Applying the number at once could
    // not give the stored order, which is B, C, A.
    auto form = Load(R"(object Probe: TTestForm
  object A: TButton
    TabOrder = 2
  end
  object B: TButton
    TabOrder = 0
  end
  object C: TButton
    TabOrder = 1
  end
end
)");
    EXPECT_EQ(form->FindComponent<TControl>("A")->TabOrder(), 2);
    EXPECT_EQ(form->FindComponent<TControl>("B")->TabOrder(), 0);
    EXPECT_EQ(form->FindComponent<TControl>("C")->TabOrder(), 1);
    std::vector<std::string> order;
    for (TControl* c : form->TabOrderList()) {
        order.push_back(c->Name());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"B", "C", "A"}));

    // Moving one shifts the others, as the user of TabOrder expects.
    form->FindComponent<TControl>("A")->SetTabOrder(0);
    // A moves from the end to the front, turning B, C, A into A, B, C: B goes from 0 to 1 and C
    // from 1 to 2.
    EXPECT_EQ(form->FindComponent<TControl>("B")->TabOrder(), 1);
    EXPECT_EQ(form->FindComponent<TControl>("C")->TabOrder(), 2);
}

TEST(Streaming, BindsMembersByNameAndType) {
    // The constructor ties each pointer to a component name, and loading fills them in. A
    // registered member needs a component of that name and of the pointer's type, otherwise the
    // load throws.
    class TMembersForm : public TTestForm {
    public:
        TButton* Go = nullptr;
        TLabel* Note = nullptr;
        TMembersForm() {
            RegisterMember("Go", Go);
            RegisterMember("Note", Note);
        }
    };
    auto* form = new TMembersForm;
    auto owned =
        Load("object Probe: TTestForm\n  object Go: TButton\n  end\n  object Note: TLabel\n  end\nend\n", form);
    EXPECT_EQ(form->Go, form->FindComponent("Go"));
    EXPECT_EQ(form->Note, form->FindComponent("Note"));

    // Here Go is a label in the layout while the member is a button. The failed load has already
    // deleted the form, so `wrong` is not touched again.
    auto* wrong = new TMembersForm;
    EXPECT_THROW(
        Load("object Probe: TTestForm\n  object Go: TLabel\n  end\n  object Note: TLabel\n  end\nend\n", wrong),
        LayoutError);
    // The layout has no Note at all, and a registered member left without a component is an error
    // too.
    auto* missing = new TMembersForm;
    EXPECT_THROW(Load("object Probe: TTestForm\n  object Go: TButton\n  end\nend\n", missing), LayoutError);
}

// Every fault names the file and the line where it is.
TEST(Streaming, ReportsFaultsWithFileAndLine) {
    // `line` counts from 1, and `mentions` is a piece of the message that identifies the fault.
    struct Case {
        const char* what;
        const char* text;
        int line;
        const char* mentions;
    };
    const Case cases[] = {
        {"unknown class", "object Probe: TTestForm\n  object X: TNoSuchThing\n  end\nend\n", 2, "TNoSuchThing"},
        {"unknown property", "object Probe: TTestForm\n  object B: TButton\n    Colour = 3\n  end\nend\n", 3, "Colour"},
        {"value of the wrong kind", "object Probe: TTestForm\n  Left = 'far'\nend\n", 2, "Left"},
        {"unknown handler", "object Probe: TTestForm\n  object B: TButton\n    OnClick = Nowhere\n  end\nend\n", 3,
         "Nowhere"},
        {"unresolved reference",
         "object Probe: TTestForm\n  object L: TLinkComponent\n    Target = Ghost\n  end\nend\n", 3, "Ghost"},
        {"missing end", "object Probe: TTestForm\n  object B: TButton\n  end\n", 4, "end"},
        {"wrong root class", "object Probe: TOtherForm\nend\n", 1, "TOtherForm"},
        {"unclosed string", "object Probe: TTestForm\n\n  Caption = 'open\nend\n", 3, "кавычкой"},
        {"duplicate name", "object Probe: TTestForm\n  object B: TButton\n  end\n  object B: TButton\n  end\nend\n", 4,
         "именем B уже есть"},
        {"control inside a non-visual component",
         "object Probe: TTestForm\n  object L: TLinkComponent\n    object B: TButton\n    end\n  end\nend\n", 3, "B"},
        {"unsupported font style", "object Probe: TTestForm\n  Font.Style = [fsStrikeOut]\nend\n", 2, "fsStrikeOut"},
        {"text after the end", "object Probe: TTestForm\nend\nobject\n", 3, "лишний"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutFile file(c.text, QStringLiteral("Broken.fm"));
        TTestForm form;
        try {
            form.LoadLayout(file.Path(), "TTestForm");
            ADD_FAILURE() << "no error";
        } catch (const LayoutError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("Broken.fm"), std::string::npos) << message;
            EXPECT_NE(message.find("строка " + std::to_string(c.line) + ":"), std::string::npos) << message;
            EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        }
        // A failed load must also leave the loading state, or the form would go on behaving as if
        // its layout were still being read.
        EXPECT_FALSE(form.Loading());
    }
}

TEST(Streaming, ReportsAMissingLayoutFile) {
    TTestForm form;
    try {
        form.LoadLayout(QStringLiteral("/nonexistent/Gone.fm"), "TTestForm");
        ADD_FAILURE() << "no error";
    } catch (const LayoutError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/Gone.fm"), std::string::npos) << e.what();
    }
}
