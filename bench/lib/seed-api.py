#!/usr/bin/env python3
"""Seeds a migrated SQLite store with the API benchmark's data set: 300 users (30 teachers), 50 courses,
3000 enrollments, 3000 materials and 90 days of activity per student. The account given by e-mail is
one of the students. Then prints the store's plans for the queries the measured endpoints run.

Usage: seed-api.py [--plans-only] DB_FILE STUDENT_EMAIL
  --plans-only   prints the plans of an already seeded store (after a newer server migrated it, say)
"""
import random
import secrets
import sqlite3
import sys
import time

plans_only = sys.argv[1] == "--plans-only"
if plans_only:
    del sys.argv[1]
db = sqlite3.connect(sys.argv[1])
now = int(time.time() * 1000)
day = 86_400_000
random.seed(7)


def rid():
    return "b" + secrets.token_hex(12)


me = db.execute("SELECT id FROM users WHERE email = ?", (sys.argv[2],)).fetchone()[0]
if not plans_only:
    users = [(rid(), f"user{i}@bench.test", f"User {i}", "TEACHER" if i < 30 else "STUDENT") for i in range(300)]
    db.executemany("INSERT INTO users (id, email, name, password, role, created_at, updated_at) VALUES (?,?,?,NULL,?,?,?)",
                   [(u, e, n, r, now - i, now - i) for i, (u, e, n, r) in enumerate(users)])
    teachers = [u[0] for u in users if u[3] == "TEACHER"]
    students = [u[0] for u in users if u[3] == "STUDENT"] + [me]
    courses = [(rid(), f"Course {i}", "About it", random.choice(teachers)) for i in range(50)]
    db.executemany("INSERT INTO courses (id, title, description, teacher_id, created_at, updated_at) VALUES (?,?,?,?,?,?)",
                   [c + (now + i, now + i) for i, c in enumerate(courses)])
    pairs = {(random.choice(courses)[0], me) for _ in range(8)}
    while len(pairs) < 3000:
        pairs.add((random.choice(courses)[0], random.choice(students)))
    db.executemany("INSERT INTO course_enrollments (id, course_id, student_id, status, enrolled_at) VALUES (?,?,?,'active',?)",
                   [(rid(), c, s, now + i) for i, (c, s) in enumerate(pairs)])
    db.executemany("INSERT INTO materials (id, title, type, content, course_id, teacher_id, student_id, completed, created_at) "
                   "VALUES (?,?,'text',?,?,?,?,0,?)",
                   [(rid(), f"Material {i}", "x" * 200, random.choice(courses)[0], random.choice(teachers),
                     me if i % 300 == 0 else None, now + i) for i in range(3000)])
    db.executemany("INSERT INTO daily_activities (id, student_id, activity_date, points_earned) VALUES (?,?,?,?)",
                   [(rid(), s, now - d * day, random.randint(0, 50)) for s in students for d in range(90)])
    db.execute("INSERT INTO user_analytics (id, user_id, total_points, current_streak, average_score) VALUES (?,?,?,?,?)",
               (rid(), me, 1234, 5, 87.5))
    # No ANALYZE: a running server never gathers statistics, so these are the plans it gets.
    db.commit()
first_course = db.execute("SELECT id FROM courses ORDER BY created_at LIMIT 1").fetchone()[0]

plans = {
    "courses (GET /api/courses)": ("SELECT * FROM courses ORDER BY created_at", ()),
    "enrollments (GET /api/courses)": ("SELECT * FROM course_enrollments ORDER BY enrolled_at", ()),
    "materials (GET /api/materials)": (
        "SELECT * FROM materials WHERE (student_id = ? OR teacher_id = ? OR course_id IN "
        "(SELECT course_id FROM course_enrollments WHERE student_id = ?)) ORDER BY created_at DESC", (me, me, me)),
    "enrollments (GET /api/enrollments)": (
        "SELECT * FROM course_enrollments WHERE student_id = ? ORDER BY enrolled_at DESC", (me,)),
    "members (GET /api/course-members)": (
        "SELECT * FROM course_enrollments WHERE course_id = ? ORDER BY enrolled_at", (first_course,)),
    "activity (GET /api/analytics/progress)": (
        "SELECT * FROM daily_activities WHERE student_id = ? AND activity_date >= ? AND activity_date <= ? "
        "ORDER BY activity_date", (me, now - 30 * day, now)),
}
for name, (sql, args) in plans.items():
    print(f"query plan, {name}:")
    for row in db.execute("EXPLAIN QUERY PLAN " + sql, args):
        print("   ", row[-1])
