"""The error-rule check names every throw outside the rule's family and every
catch that neither passes the failure on, nor logs in the rule's shape, nor
lies in a file on the rule's list; it fails on one unless asked to report."""

import os
import shutil
import subprocess
import tempfile
import textwrap
import unittest

import errors

SOURCE = os.environ["AMBREL_SOURCE_DIR"]
CHECK = os.path.join(SOURCE, "scripts/check-errors")

RULE = """\
// The rule.
//
// Intended sites: handlers that cannot take the shape.
//   src/foundation/logger.cc: the logger cannot log its own failure.
//   src/render/quiet.cc Quiet::close: a handler named by its function.
#ifndef RULE_H_
class exception {};
"""


class FixtureTest(unittest.TestCase):
    """A tree of two files: the rule and one source holding the case."""

    # (case, source text, the faults' messages; none when the site keeps the rule)
    CASES = [
        ("the family's own throw", 'NOLT_THROW(nolt::exception, "x");', []),
        ("the engine error", 'throw tie::tieError("%hs", "x");', []),
        ("a class derived from the family", 'class graphError : public nolt::exception {};\n'
         'void f() { NOLT_THROW(graphError, "x"); }', []),
        ("a rethrow", "throw;", []),
        ("a throw in a comment or a text", '// throw std::runtime_error("x");\n'
         'const char* t = "throw std::out_of_range(x);";', []),
        ("a macro's parameter", "#define RAISE(Type) \\\n  throw Type(1)\n", []),
        ("a standard exception", 'throw std::runtime_error("x");',
         ["throws std::runtime_error, outside the rule's family"]),
        ("through the logging macro", 'NOLT_THROW(std::out_of_range, "x");',
         ["throws std::out_of_range, outside the rule's family"]),
        ("a bare text", 'throw "graph damaged";', ["throws const char*, outside the rule's family"]),
        ("a catch in the shape", 'try { f(); } catch (const nolt::exception& e) {\n'
         '  NOLT_LOG_CAUGHT("nolt::exception& e", e.what());\n  return false;\n}', []),
        ("a catch logged to standard error", 'try { f(); } catch (const std::exception&) {\n'
         '  NOLT_LOG_CAUGHT_STDERR("std::exception&", "x");\n}', []),
        ("a catch that restores and rethrows", "try { f(); } catch (...) { undo(); throw; }", []),
        ("a catch that keeps the failure to rethrow it", "std::exception_ptr kept;\n"
         "try { f(); } catch (...) { kept = std::current_exception(); }\nif (kept) std::rethrow_exception(kept);", []),
        ("a catch that translates", 'try { f(); } catch (const std::bad_alloc&) {\n'
         '  NOLT_THROW(nolt::exception, "no memory");\n}', []),
        ("an empty catch-all", "try { f(); } catch (...) {}",
         ["catch (...) neither passes the failure on nor logs in the rule's shape"]),
        ("a catch-all that logs", 'try { f(); } catch (...) { NOLT_LOG_CAUGHT("...", "x"); }',
         ["catch (...) neither passes the failure on nor logs in the rule's shape"]),
        ("an empty declaration in the log", 'try { f(); } catch (const nolt::exception& e) {\n'
         '  NOLT_LOG_CAUGHT("", e.what());\n}',
         ["catch (const nolt::exception& e) neither passes the failure on nor logs in the rule's shape"]),
        ("a catch by mutable reference", 'try { f(); } catch (nolt::exception& e) {\n'
         '  NOLT_LOG_CAUGHT("nolt::exception& e", e.what());\n}',
         ["catch (nolt::exception& e) neither passes the failure on nor logs in the rule's shape"]),
        ("a quiet catch with a nested shaped one", 'try { f(); } catch (const std::exception& e) {\n'
         '  try { g(); } catch (const nolt::exception& n) { NOLT_LOG_CAUGHT("nolt::exception& n", ""); }\n}',
         ["catch (const std::exception& e) neither passes the failure on nor logs in the rule's shape"]),
    ]

    def faults(self, path, text):
        with tempfile.TemporaryDirectory() as root:
            for name, content in ((errors.RULE, RULE), (path, text)):
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                with open(os.path.join(root, name), "w") as file:
                    file.write(content)
            return [message for _, _, _, message in errors.check(root)]

    def test_each_site_against_the_rule(self):
        for case, text, expected in self.CASES:
            with self.subTest(case):
                self.assertEqual(self.faults("src/render/a.cc", text + "\n"), expected)

    def test_a_file_on_the_list_may_catch_quietly(self):
        self.assertEqual(self.faults("src/foundation/logger.cc", "try { f(); } catch (...) {}\n"), [])
        self.assertEqual(len(self.faults("src/foundation/other.cc", "try { f(); } catch (...) {}\n")), 1)

    def test_a_function_on_the_list_may_catch_quietly_and_no_other(self):
        text = textwrap.dedent("""\
            void Quiet::close() {
              try { f(); } catch (...) {}
            }
            bool Quiet::open(int mode) {
              try { f(); } catch (...) {}
              return true;
            }
            """)
        self.assertEqual(self.faults("src/render/quiet.cc", text),
                         ["catch (...) neither passes the failure on nor logs in the rule's shape"])
        self.assertEqual(len(self.faults("src/render/other.cc", text)), 2)

    def test_a_function_on_the_list_may_throw_outside_the_family(self):
        text = 'void Quiet::close() {\n  throw std::out_of_range("x");\n}\n'
        self.assertEqual(self.faults("src/render/quiet.cc", text), [])
        self.assertEqual(self.faults("src/render/other.cc", text),
                         ["throws std::out_of_range, outside the rule's family"])


class TreeTest(unittest.TestCase):
    """The sites added to a copy of this tree are named on top of today's."""

    def run_check(self, *arguments):
        return subprocess.run(["bash", CHECK, *arguments], capture_output=True, text=True, timeout=120)

    def test_a_wrong_throw_and_a_quiet_catch_added_to_render_fail(self):
        render = "src/render/accessor.cc"
        with open(os.path.join(SOURCE, render)) as file:
            lines = file.read().count("\n")
        added = textwrap.dedent("""\
            void addedForTheCheck() {
              throw std::runtime_error("x");
            }
            void addedQuietly() {
              try { addedForTheCheck(); } catch (...) {}
            }
            """)
        with tempfile.TemporaryDirectory() as copy:
            shutil.copytree(os.path.join(SOURCE, "src"), os.path.join(copy, "src"))
            with open(os.path.join(copy, render), "a") as file:
                file.write(added)
            result = self.run_check(copy)
            report = self.run_check("--report", copy)
        today = self.run_check(SOURCE)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(report.returncode, 0, report.stderr)
        new = [line for line in result.stdout.splitlines()
               if line.startswith("src/") and line not in today.stdout.splitlines()]
        self.assertEqual(new, [
            f"{render}:{lines + 2}: throws std::runtime_error, outside the rule's family",
            f"{render}:{lines + 5}: catch (...) neither passes the failure on nor logs in the rule's shape"])


if __name__ == "__main__":
    unittest.main()
