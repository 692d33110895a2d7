"""Writing generated files, or checking that the committed ones are up to date."""
import os


def write_or_check(outputs, check, root):
    """outputs maps a path to its text (Latin-1, LF line ends). Writes every file, or with
    check compares each with what is there and names the ones that differ. Returns 1 when
    some file differs, else 0."""
    bad = 0
    for path, text in outputs.items():
        if check:
            try:
                with open(path, encoding="latin-1", newline="") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                print("differs from the generator's output: " + os.path.relpath(path, root))
                bad = 1
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="latin-1", newline="\n") as f:
                f.write(text)
    return bad
